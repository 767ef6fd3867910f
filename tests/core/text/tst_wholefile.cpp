/*
 * Checks that WholeFile::read returns a file completely or refuses it with a status and no bytes,
 * and that the program's file readers refuse files over their limits. The first tests call read()
 * directly on ordinary files, on a directory and on system files that have no useful size. The
 * last one goes through readerTakes(), which turns the different answers of nine readers into one
 * yes or no. All files are made in one temporary directory that lives as long as the test object.
 */
#include "data/ContactDocument.h"
#include "data/ContactFile.h"
#include "document/ContactFileInclusion.h"
#include "document/Version10Import.h"
#include "images/CImage.h"
#include "interchange/TextImporter.h"
#include "interchange/VcardReader.h"
#include "printing/EnvelopeFormats.h"
#include "telephony/CountryTable.h"
#include "text/IniFile.h"
#include "text/WholeFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include "TestMain.h"

namespace {

// Bytes that differ from place to place, so that a piece read twice or left out shows.
QByteArray patterned(qint64 size)
{
    // 7 * i alone repeats every 256 bytes; adding i / 251 shifts the pattern. Bytes 0 and 256 are
    // thus 0 and 1, and two swapped blocks of 256 do not look alike.
    QByteArray content(size, '\0');
    for (qint64 i = 0; i < size; ++i)
        content[i] = char(i * 7 + i / 251);
    return content;
}

bool writeFile(const QString& path, const QByteArray& content)
{
    // The QFile closes when the function returns, so the content has left its buffer before the
    // caller reads the path.
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

} // namespace

class TestWholeFile : public QObject
{
    Q_OBJECT

private slots:
    void regularFiles_data();
    void regularFiles();
    void missingAndDirectory();
    void endlessDeviceStopsAtTheLimit();
    void readErrorIsReported();
    void fileWithoutSizeIsReadToItsEnd();
    void smallFileDoesNotReserveTheLimit();
    void everyReaderRefusesOversizeFilesUnread_data();
    void everyReaderRefusesOversizeFilesUnread();
    void largeFiles_data();
    void largeFiles();

private:
    QTemporaryDir m_dir;
};

void TestWholeFile::regularFiles_data()
{
    // The status travels as an int, so the enum needs no conversion for the test table.
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("limit");
    QTest::addColumn<int>("status");
    QTest::newRow("empty") << 0 << 10 << int(WholeFile::Status::Ok);
    QTest::newRow("small") << 7 << 10 << int(WholeFile::Status::Ok);
    // The limit is inclusive: 10 bytes pass a limit of 10, and 11 do not.
    QTest::newRow("at the limit") << 10 << 10 << int(WholeFile::Status::Ok);
    QTest::newRow("one past the limit") << 11 << 10 << int(WholeFile::Status::TooLarge);
    QTest::newRow("several steps") << 300000 << 1000000 << int(WholeFile::Status::Ok);
}

void TestWholeFile::regularFiles()
{
    QFETCH(int, size);
    QFETCH(int, limit);
    QFETCH(int, status);
    const QByteArray content = patterned(size);
    // The size is part of the name, so the rows, whose sizes differ, do not share a file.
    const QString path = m_dir.filePath(QStringLiteral("f%1").arg(size));
    QVERIFY(writeFile(path, content));
    const WholeFile::Result result = WholeFile::read(path, limit);
    QCOMPARE(int(result.status), status);
    // A refused file must leave no partial content behind.
    QCOMPARE(result.bytes, result.ok() ? content : QByteArray());
}

void TestWholeFile::largeFiles_data()
{
    QTest::addColumn<qint64>("size");
    QTest::addColumn<qint64>("limit");
    QTest::addColumn<int>("status");
    // 4 MiB, or 4194304 bytes. The first row adds 12345 so that the size is not a round number of
    // blocks.
    const qint64 large = qint64(4) << 20;
    QTest::newRow("large") << large + 12345 << (qint64(64) << 20) << int(WholeFile::Status::Ok);
    QTest::newRow("exactly the limit") << large << large << int(WholeFile::Status::Ok);
    QTest::newRow("over the limit") << large + 10 << large << int(WholeFile::Status::TooLarge);
}

void TestWholeFile::largeFiles()
{
    QFETCH(qint64, size);
    QFETCH(qint64, limit);
    QFETCH(int, status);
    const QByteArray content = patterned(size);
    const QString path = m_dir.filePath(QStringLiteral("large%1").arg(size));
    QVERIFY(writeFile(path, content));
    const WholeFile::Result result = WholeFile::read(path, limit);
    QCOMPARE(int(result.status), status);
    // Compared through view() here, where regularFiles() looks at bytes. After a refusal the view
    // must be empty.
    QVERIFY(result.view() == (result.ok() ? QByteArrayView(content) : QByteArrayView()));
}

void TestWholeFile::missingAndDirectory()
{
    QCOMPARE(WholeFile::read(m_dir.filePath(QStringLiteral("none")), 100).status, WholeFile::Status::CannotOpen);
    QCOMPARE(WholeFile::read(QString(), 100).status, WholeFile::Status::CannotOpen);
    // A directory must fail, but with which status is left open.
    QVERIFY(!WholeFile::read(m_dir.path(), 100).ok());
}

void TestWholeFile::endlessDeviceStopsAtTheLimit()
{
    // A device has no size: it is read up to the limit and refused, not read forever.
    const WholeFile::Result result = WholeFile::read(QStringLiteral("/dev/zero"), 200000);
    QCOMPARE(result.status, WholeFile::Status::TooLarge);
    // What was read before the limit was passed is not handed out.
    QVERIFY(result.bytes.isEmpty());
}

void TestWholeFile::readErrorIsReported()
{
    // Opening works, reading the first page of the process's own memory fails (EIO).
    if (!QFile::exists(QStringLiteral("/proc/self/mem")))
        QSKIP("no /proc here");
    // The limit of 1 MiB only bounds the attempt; the read is expected to fail before it matters.
    const WholeFile::Result result = WholeFile::read(QStringLiteral("/proc/self/mem"), 1 << 20);
    QCOMPARE(result.status, WholeFile::Status::ReadError);
}

void TestWholeFile::fileWithoutSizeIsReadToItsEnd()
{
    // The files of /proc report a size of 0 and still hold text.
    if (!QFile::exists(QStringLiteral("/proc/version")))
        QSKIP("no /proc here");
    const WholeFile::Result result = WholeFile::read(QStringLiteral("/proc/version"), 1 << 20);
    QVERIFY(result.ok());
    // A reader that trusted the reported size would return nothing, and this would fail.
    QVERIFY(result.bytes.startsWith("Linux"));
}

void TestWholeFile::smallFileDoesNotReserveTheLimit()
{
    const QString path = m_dir.filePath(QStringLiteral("small.txt"));
    // Written and closed before the read; until close() the bytes may still sit in the QFile's
    // buffer.
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(1000, 'x'));
    file.close();
    const WholeFile::Result result = WholeFile::read(path, TextImporter::MaxFileSize);
    QVERIFY(result.ok());
    // The buffer must follow the 1000 bytes of the file and not the limit passed in: its capacity
    // stays below 65536.
    QVERIFY(result.bytes.capacity() < 64 * 1024);
}

namespace {

// An unscoped enum, so that its values pass as int through the test table and into the switch.
enum Reader { ContactFileReader, Inclusion, Countries, Envelopes, Picture, Version10, Names, Card, Text };

// Whether the reader got anything out of the file (or at least did not refuse to open it).
bool readerTakes(int reader, const QString& path)
{
    // A fresh document for each call, so nothing from an earlier row remains.
    ContactDocument document;
    switch (reader) {
    case ContactFileReader: return ContactFile::load(path, document) != ContactFile::Result::CannotOpen;
    case Inclusion: return ContactFileInclusion::includeFile(document, path, 0).result != ContactFileInclusion::Result::CannotOpen;
    case Countries: {
        CountryTable table;
        return table.load(path, IniFile()) != CountryTable::Result::CannotOpen;
    }
    case Envelopes: {
        EnvelopeFormats formats;
        return formats.load(path) != EnvelopeFormats::Result::CannotOpen;
    }
    case Picture: {
        CImage image;
        return image.LoadFile(path);
    }
    case Version10: return Version10Import::importFile(document, path, 0).result != Version10Import::Result::CannotOpen;
    case Names: {
        IniFile ini;
        // load() must fail and exists() must be false as well; either one alone would count as
        // taken.
        return ini.load(path) || ini.exists();
    }
    case Card: return VcardReader::readFile(path).has_value();
    case Text: {
        // The format names one field, and the refusal is recognised by message number 1140.
        TextFormat format;
        format.fields = {{TextFormat::Name, 1}};
        return TextImporter(format, {}).importFile(path, document).messageId != 1140;
    }
    }
    // A value outside the enum counts as taken, so the test fails instead of passing unnoticed.
    return true;
}

} // namespace

void TestWholeFile::everyReaderRefusesOversizeFilesUnread_data()
{
    QTest::addColumn<int>("reader");
    // QTest compares the type of each value with its column, so the sizes must be qint64.
    QTest::addColumn<qint64>("size");
    // Each reader is given a sparse file one byte over its limit: refused at once, nothing loaded.
    QTest::newRow("contact file") << int(ContactFileReader) << ContactFile::MaxFileSize + 1;
    QTest::newRow("inclusion") << int(Inclusion) << ContactFile::MaxFileSize + 1;
    // This limit is written out, 16777216 bytes plus one, and cast to match the column.
    QTest::newRow("country file") << int(Countries) << qint64(16 * 1024 * 1024 + 1);
    QTest::newRow("envelope file") << int(Envelopes) << EnvelopeFormats::MaxFileSize + 1;
    QTest::newRow("picture") << int(Picture) << CImage::MaxFileSize + 1;
    QTest::newRow("version 1.0 import") << int(Version10) << Version10Import::MaxFileSize + 1;
    QTest::newRow("names file") << int(Names) << IniFile::MaxFileSize + 1;
    QTest::newRow("business card") << int(Card) << VcardReader::MaxFileSize + 1;
    QTest::newRow("delimited text") << int(Text) << TextImporter::MaxFileSize + 1;
}

void TestWholeFile::everyReaderRefusesOversizeFilesUnread()
{
    QFETCH(int, reader);
    QFETCH(qint64, size);
    const QString path = m_dir.filePath(QStringLiteral("huge"));
    QFile file(path);
    // The rows share one name. A failed QVERIFY leaves the function before the remove() at the
    // end, so Truncate makes sure that the next row starts from an empty file.
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QVERIFY(file.resize(size)); // sparse: no disk space, no time
    file.close();
    // One byte too many must be enough; the content, all zeros, plays no part.
    QVERIFY(!readerTakes(reader, path));
    QFile::remove(path);
}

ZORVIK_TEST_GUILESS_MAIN(TestWholeFile)
#include "tst_wholefile.moc"
