// A save that cannot be written whole leaves the old file byte for byte and reports failure,
// for every writer of a user's file. The disk fills for real: the process's file size limit
// (RLIMIT_FSIZE) makes the kernel refuse any write past a given offset, as a full disk refuses
// it, and so reaches the very last flush of a buffered save, where the error used to be lost.
// When the test runs as root it also saves onto a tmpfs it mounts, full to the last page.

#include "data/ContactDocument.h"
#include "data/ContactFile.h"
#include "data/SafeSave.h"
#include "images/CImage.h"
#include "interchange/CsvExporter.h"
#include "interchange/LdifWriter.h"
#include "interchange/TextExporter.h"
#include "media/Voice.h"
#include "printing/EnvelopeFormats.h"
#include "printing/PageRenderer.h"
#include "printing/PrintLayout.h"
#include "sync/SyncState.h"
#include "telephony/CountryTable.h"
#include "text/IniFile.h"

#include "../../common/TestFiles.h"
#include "../images/image_test_helper.h"

#include <QDir>
#include <QPageLayout>
#include <QPageSize>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <functional>
#include <sys/mount.h>
#include <sys/resource.h>
#include <unistd.h>
#include "TestMain.h"

namespace {

// Every write past `bytes` of any file fails with EFBIG while this lives.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &m_old);
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_old;
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldHandler);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit m_old{};
    void (*m_oldHandler)(int) = nullptr;
};

// Pixels that do not compress, so that every picture format and the PDF outgrow the limit.
CImage noise(int side)
{
    CImage image = TestImages::make(side, side, 24);
    QByteArray dib = image.dib();
    auto* random = QRandomGenerator::global();
    for (qsizetype i = 40; i < dib.size(); ++i)
        dib[i] = char(random->generate() & 0xFF);
    image.SetFromDib(dib);
    return image;
}

ContactDocument contacts(int count)
{
    ContactDocument document;
    for (int i = 0; i < count; ++i) {
        CAbonne c;
        c.name = QStringLiteral("Nom%1").arg(i, 5, 10, QLatin1Char('0'));
        c.firstName = QStringLiteral("Prénom");
        c.company = QStringLiteral("Société des eaux de la vallée %1").arg(i);
        CAdresse mail;
        mail.type = CAdresse::Email;
        mail.text = QStringLiteral("nom%1@example.org").arg(i);
        c.addresses.append(mail);
        document.contacts.append(c);
    }
    return document;
}

using Writer = std::function<bool(const QString& path)>;

QStringList filesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
}

} // namespace

class TestFailedSave : public QObject
{
    Q_OBJECT

private slots:
    void everyWriterKeepsTheOldFile_data();
    void everyWriterKeepsTheOldFile();
    void limitAtTheLastFlushOnly();
    void writesAfterAFailureAreRefused();
    void streamedSaveWritesEveryPiece();
    void fullTmpfs();
};

void TestFailedSave::everyWriterKeepsTheOldFile_data()
{
    QTest::addColumn<Writer>("writer");

    QTest::newRow("contact file") << Writer([](const QString& path) {
        return ContactFile::save(path, contacts(400)) == ContactFile::Result::Ok;
    });
    QTest::newRow("countries") << Writer([](const QString& path) {
        CountryTable table;
        for (int i = 1; i <= 1000; ++i) {
            CCountry country;
            country.ID = i;
            country.Name = QStringLiteral("Pays numéro %1").arg(i);
            country.IntlCode = QString::number(i);
            table.countries.append(country);
        }
        return table.save(path) == CountryTable::Result::Ok;
    });
    QTest::newRow("envelope formats") << Writer([](const QString& path) {
        EnvelopeFormats formats;
        for (int i = 0; i < 100; ++i) {
            CEnveloppe format;
            format.name = QStringLiteral("Format %1").arg(i, 3, 10, QLatin1Char('0'));
            formats.formats.append(format);
        }
        return formats.save(path) == EnvelopeFormats::Result::Ok;
    });
    for (const auto& [name, format] : {std::pair{"picture BMP", 0}, std::pair{"picture PCX", 3},
                                       std::pair{"picture JPEG", 5}, std::pair{"picture TIFF", 6},
                                       std::pair{"picture TGA", 7}, std::pair{"picture PNG", 8}}) {
        QTest::newRow(name) << Writer([format](const QString& path) {
            CImage image = noise(96);
            return image.SaveFile(path, format, format == 5 ? 95 : 0);
        });
    }
    QTest::newRow("PDF") << Writer([](const QString& path) {
        PrintLayout layout;
        layout.jobName = QStringLiteral("Fiches");
        layout.printableMm = QSizeF(190, 277);
        LayoutPage page;
        page.items.append(LayoutItem::makePicture(QRectF(10, 10, 100, 100), noise(96), 0x3FD));
        layout.pages.append(page);
        const QPageLayout pageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(10, 10, 10, 10));
        return PageRenderer::writePdf(layout, path, pageLayout);
    });
    QTest::newRow("LDIF export") << Writer([](const QString& path) {
        const ContactDocument document = contacts(200);
        QList<int> all;
        for (int i = 0; i < document.contacts.size(); ++i)
            all.append(i);
        return LdifWriter::save(path, document, all, true) == 0;
    });
    QTest::newRow("text export") << Writer([](const QString& path) {
        TextFormat format;
        format.fields = {{TextFormat::Name, 1}, {TextFormat::Company, 1}, {TextFormat::Email, 1}};
        const ContactDocument document = contacts(200);
        QList<int> all;
        for (int i = 0; i < document.contacts.size(); ++i)
            all.append(i);
        return TextExporter(format, {}).save(path, document, all) == 0;
    });
    QTest::newRow("CSV export") << Writer([](const QString& path) {
        TextFormat format;
        format.fields = {{TextFormat::Name, 1}, {TextFormat::Company, 1}};
        const ContactDocument document = contacts(200);
        QList<int> all;
        for (int i = 0; i < document.contacts.size(); ++i)
            all.append(i);
        return CsvExporter(format, {}).save(path, document, all) == 0;
    });
    QTest::newRow("sync state") << Writer([](const QString& path) {
        SyncState state;
        state.reset(QStringLiteral("https://dav.example.org/"), QStringLiteral("marie"));
        for (int i = 0; i < 100; ++i)
            state.entries.append({QStringLiteral("/carnet/%1.vcf").arg(i), QStringLiteral("\"etag-%1\"").arg(i),
                                  QStringLiteral("uid-%1").arg(i), QByteArray(20, char(i)),
                                  QStringLiteral("Nom%1").arg(i), QStringLiteral("Prénom")});
        return state.save(path);
    });
    QTest::newRow("names file") << Writer([](const QString& path) {
        IniFile ini;
        for (int i = 0; i < 300; ++i)
            ini.setValue(QStringLiteral("Countries"), QString::number(i), QStringLiteral("Pays numéro %1").arg(i));
        return ini.save(path);
    });
    QTest::newRow("voice") << Writer([](const QString& path) {
        QByteArray wave("RIFF\0\0\0\0WAVEfmt ", 16);
        wave += QByteArray(20000, '\x55');
        return Voice::save(path, wave);
    });
}

void TestFailedSave::everyWriterKeepsTheOldFile()
{
    QFETCH(Writer, writer);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("fichier"));

    // The writer can write the file when the disk has room: what fails below is the disk.
    QVERIFY(writer(path));
    const qint64 newSize = QFileInfo(path).size();
    QVERIFY2(newSize > 4096, qPrintable(QString::number(newSize)));

    const QByteArray old = QByteArray("ancien contenu, qui doit rester ") + QByteArray(3000, 'x');
    TestFiles::write(path, old);
    {
        FileSizeLimit limit(4096);
        QVERIFY(!writer(path));
    }
    QCOMPARE(TestFiles::read(path), old);
    QCOMPARE(filesIn(dir.path()), QStringList{QStringLiteral("fichier")});
}

// The bytes fit in the save's buffer whole, so the only write to the disk is the one at commit.
void TestFailedSave::limitAtTheLastFlushOnly()
{
    QTemporaryDir dir;
    const QString path = TestFiles::write(dir.filePath(QStringLiteral("a.zke")), "ancien");
    FileSizeLimit limit(100);
    SafeSave save(path);
    QVERIFY(save.open());
    QVERIFY(save.device().write(QByteArray(1000, 'n')) == 1000);
    QVERIFY(!save.commit());
    QCOMPARE(save.status(), SafeSave::Status::WriteFailed);
    QVERIFY(!save.errorString().isEmpty());
    QCOMPARE(TestFiles::read(path), QByteArray("ancien"));
    QCOMPARE(filesIn(dir.path()).size(), 1);
}

void TestFailedSave::writesAfterAFailureAreRefused()
{
    QTemporaryDir dir;
    const QString path = TestFiles::write(dir.filePath(QStringLiteral("a.zka")), "ancien");
    SafeSave save(path);
    QVERIFY(save.open());
    {
        FileSizeLimit limit(1000);
        // Larger than the buffer: written through at once, and refused.
        QCOMPARE(save.device().write(QByteArray(200000, 'n')), qint64(-1));
    }
    // The disk has room again; the file would now have a hole where the refused bytes were.
    QVERIFY(!save.write("suite"));
    QVERIFY(!save.commit());
    QCOMPARE(save.status(), SafeSave::Status::WriteFailed);
    QCOMPARE(TestFiles::read(path), QByteArray("ancien"));
}

// Many small pieces and a few large ones, in order: the buffer loses and reorders nothing.
void TestFailedSave::streamedSaveWritesEveryPiece()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("flux"));
    QByteArray expected;
    SafeSave save(path);
    QVERIFY(save.open());
    auto* random = QRandomGenerator::global();
    for (int i = 0; i < 3000; ++i) {
        const int size = i % 97 == 0 ? int(random->bounded(70000, 200000)) : int(random->bounded(1, 300));
        QByteArray piece(size, char('a' + i % 26));
        expected += piece;
        QVERIFY(save.write(piece));
    }
    QVERIFY(save.commit());
    QCOMPARE(save.status(), SafeSave::Status::Ok);
    QCOMPARE(TestFiles::read(path), expected);
}

void TestFailedSave::fullTmpfs()
{
    if (::geteuid() != 0)
        QSKIP("mounting a tmpfs needs root");
    QTemporaryDir dir;
    const QByteArray mountPoint = QFile::encodeName(dir.path());
    if (::mount("tmpfs", mountPoint.constData(), "tmpfs", 0, "size=256k") != 0)
        QSKIP("cannot mount a tmpfs here");
    struct Unmount
    {
        QByteArray at;
        ~Unmount() { ::umount2(at.constData(), MNT_DETACH); }
    } unmount{mountPoint};

    const QString path = dir.filePath(QStringLiteral("contacts.zka"));
    QVERIFY(ContactFile::save(path, contacts(50)) == ContactFile::Result::Ok);
    const QByteArray old = TestFiles::read(path);
    // Fill what is left of the file system.
    {
        QFile filler(dir.filePath(QStringLiteral("remplissage")));
        QVERIFY(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        const QByteArray block(4096, 'f');
        while (filler.write(block) == block.size()) {
        }
    }
    QVERIFY(ContactFile::save(path, contacts(500)) != ContactFile::Result::Ok);
    QCOMPARE(TestFiles::read(path), old);
    EnvelopeFormats formats;
    formats.formats.append(CEnveloppe());
    QVERIFY(formats.save(dir.filePath(QStringLiteral("formats.zke"))) != EnvelopeFormats::Result::Ok);
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("formats.zke"))));
}

ZORVIK_TEST_MAIN(TestFailedSave)
#include "tst_failedsave.moc"
