/*
 * Checks what happens when files are dropped on the main window or on the contact editor: photos,
 * voices, cards and contact files. Each test writes real files to a temporary folder, passes their
 * paths to dropOnWindow or dropOnEditor, and examines the returned result together with the
 * changed contact. Questions to the user go through ScriptedPrompts, which answers from a prepared
 * list and records what was asked. The window works on a whole document and a current index, where
 * -1 means no contact, while the editor works on one contact copy. Folder and document are renewed
 * before each test.
 */
#include "clipboard/FileDrop.h"
#include "data/ContactFile.h"

#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>
#include "TestMain.h"

namespace {

// Replaces the dialogs during a test. The recorded lists are not cleared between drops, so with
// one object used for several drops they hold everything asked so far.
class ScriptedPrompts : public FileDrop::Prompts
{
public:
    QList<bool> answers; // the next Yes/No answers; No when none is left
    QList<int> asked;
    QList<int> warned;
    QStringList opened;

    bool askYesNo(int textId) override
    {
        // The emptiness test must come first, because takeFirst may not be called on an empty
        // list. An unprepared question therefore counts as No.
        asked.append(textId);
        return !answers.isEmpty() && answers.takeFirst();
    }
    void warn(int textId) override { warned.append(textId); }
    void openContactFile(const QString& path) override { opened.append(path); }
};

// Builds a complete WAVE file with a 44-byte header in front of the samples. Different sizes give
// different contents, which lets a test tell which file was loaded.
QByteArray wave(int dataBytes)
{
    QByteArray w("RIFF");
    // Appends the value low byte first, as RIFF requires; 136 becomes 88 00 00 00.
    auto dword = [&w](quint32 v) {
        for (int i = 0; i < 4; ++i)
            w.append(static_cast<char>((v >> (8 * i)) & 0xFF));
    };
    // The RIFF size leaves out the first 8 bytes of the file: wave(100) is 144 bytes long and
    // stores 136.
    dword(36 + dataBytes);
    w.append("WAVEfmt ");
    w.append(QByteArray::fromHex("10000000" "0100" "0100" "401F0000" "401F0000" "0100" "0800"));
    w.append("data");
    dword(dataBytes);
    w.append(QByteArray(dataBytes, '\x80'));
    return w;
}

} // namespace

class TestFileDrop : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void extension_data();
    void extension();
    void firstOfFivePhotos();
    void photoReplaceQuestion();
    void photoWithoutCurrentContactStops();
    void textFileFirstStopsCards();
    void cardsImported();
    void voiceRules();
    void notVoices_data();
    void notVoices();
    void contactFileOpens();
    void editorTakesFirstFileOnly();
    void editorVoiceQuestion();

private:
    QString write(const QString& name, const QByteArray& bytes);
    QString image(const QString& name, QColor colour);
    QString card(const QString& name, const QString& family);

    // Held by pointer so that init can swap in a new folder; the old one is deleted with its files
    // at that moment.
    std::unique_ptr<QTemporaryDir> m_dir;
    ContactDocument m_doc;
};

// Qt Test calls this before each test function and each data row. The document then holds one
// contact, Martin, at index 0, without photo or voice, which the tests rely on.
void TestFileDrop::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_doc = ContactDocument();
    CAbonne a;
    a.name = QStringLiteral("Martin");
    m_doc.contacts = {a};
}

QString TestFileDrop::write(const QString& name, const QByteArray& bytes)
{
    const QString path = m_dir->filePath(name);
    QFile f(path);
    // A missing fixture stops the whole run, because tests that expect a file to be ignored would
    // otherwise pass for the wrong reason. The file is closed when f goes out of scope, before the
    // path is used.
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        qFatal("cannot write fixture");
    return path;
}

QString TestFileDrop::image(const QString& name, QColor colour)
{
    QImage img(4, 4, QImage::Format_RGB888);
    img.fill(colour);
    const QString path = m_dir->filePath(name);
    if (!img.save(path, "BMP"))
        qFatal("cannot write picture");
    return path;
}

QString TestFileDrop::card(const QString& name, const QString& family)
{
    // The given name is fixed, so cards are told apart by family name.
    return write(name, QStringLiteral("BEGIN:VCARD\r\nVERSION:2.1\r\nN:%1;Anne\r\nEND:VCARD\r\n").arg(family).toUtf8());
}

void TestFileDrop::extension_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("extension");
    // The extension is what follows the last dot of the file name, without the dot and in its
    // original case. A dot in a folder name does not count.
    QTest::newRow("simple") << QStringLiteral("/a/b.vcf") << QStringLiteral("vcf");
    QTest::newRow("case kept") << QStringLiteral("/a/b.VCF") << QStringLiteral("VCF");
    QTest::newRow("last dot") << QStringLiteral("/a/b.tar.gz") << QStringLiteral("gz");
    QTest::newRow("dot in folder") << QStringLiteral("/a.d/b") << QString();
    QTest::newRow("none") << QStringLiteral("/a/b") << QString();
}

void TestFileDrop::extension()
{
    QFETCH(QString, path);
    QTEST(FileDrop::extensionOf(path), "extension");
}

void TestFileDrop::firstOfFivePhotos()
{
    QStringList paths;
    // Each picture has its own colour, so comparing photos reveals which file was taken.
    const QList<QColor> colours = {Qt::red, Qt::green, Qt::blue, Qt::yellow, Qt::cyan};
    for (int i = 0; i < colours.size(); ++i)
        paths << image(QStringLiteral("p%1.bmp").arg(i), colours[i]);
    ScriptedPrompts prompts;
    const FileDrop::WindowResult r = FileDrop::dropOnWindow(paths, m_doc, 0, {}, prompts);
    QVERIFY(r.contactChanged);
    // The first file is loaded separately for comparison, which proves that the later four did not
    // replace it.
    CImage first;
    QVERIFY(first.LoadFile(paths.first()));
    QVERIFY(m_doc.contacts[0].photo == first);
    // The contact had no photo before, so there was nothing to confirm.
    QVERIFY(prompts.asked.isEmpty());
}

void TestFileDrop::photoReplaceQuestion()
{
    const QString red = image(QStringLiteral("red.bmp"), Qt::red);
    const QString blue = image(QStringLiteral("blue.bmp"), Qt::blue);
    ScriptedPrompts prompts;
    // This first drop only gives the contact a photo, so that the next one has something to
    // replace.
    FileDrop::dropOnWindow({red}, m_doc, 0, {}, prompts);
    const CImage before = m_doc.contacts[0].photo;
    // No: the old photo stays and the later files are not looked at.
    prompts.answers = {false};
    FileDrop::WindowResult r = FileDrop::dropOnWindow({blue, red}, m_doc, 0, {}, prompts);
    // One entry for both drops: had red.bmp been looked at after the No, a second 1083 would
    // follow.
    QCOMPARE(prompts.asked, QList<int>{1083});
    QVERIFY(!r.contactChanged);
    QVERIFY(m_doc.contacts[0].photo == before);
    prompts.answers = {true};
    r = FileDrop::dropOnWindow({blue}, m_doc, 0, {}, prompts);
    QVERIFY(r.contactChanged);
    QVERIFY(!(m_doc.contacts[0].photo == before));
}

void TestFileDrop::photoWithoutCurrentContactStops()
{
    const QString photo = image(QStringLiteral("a.bmp"), Qt::red);
    const QString second = image(QStringLiteral("b.bmp"), Qt::red);
    ScriptedPrompts prompts;
    // The document still has a contact at index 0, and with -1 as the current index it must stay
    // untouched.
    const FileDrop::WindowResult r = FileDrop::dropOnWindow({photo, second}, m_doc, -1, {}, prompts);
    QVERIFY(!r.contactChanged);
    QVERIFY(m_doc.contacts[0].photo.isEmpty());
}

void TestFileDrop::textFileFirstStopsCards()
{
    // The first file decides: an unsuitable one in front keeps the cards behind it from being
    // imported.
    const QString text = write(QStringLiteral("notes.txt"), "bonjour\n");
    const QString a = card(QStringLiteral("a.vcf"), QStringLiteral("Durand"));
    const QString b = card(QStringLiteral("b.vcf"), QStringLiteral("Petit"));
    ScriptedPrompts prompts;
    const FileDrop::WindowResult r = FileDrop::dropOnWindow({text, a, b}, m_doc, 0, {}, prompts);
    QVERIFY(!r.cardsImported);
    QCOMPARE(m_doc.contacts.size(), 1);
}

void TestFileDrop::cardsImported()
{
    const QString a = card(QStringLiteral("a.vcf"), QStringLiteral("Durand"));
    const QString other = image(QStringLiteral("c.bmp"), Qt::red);
    const QString b = card(QStringLiteral("b.vcf"), QStringLiteral("Petit"));
    ScriptedPrompts prompts;
    VcardImportContext context;
    // This bit should appear in the list mask of the imported contacts, as checked below on the
    // first of them.
    context.listBit = 0x2;
    const FileDrop::WindowResult r = FileDrop::dropOnWindow({a, other, b}, m_doc, 0, context, prompts);
    QVERIFY(r.cardsImported);
    QCOMPARE(m_doc.contacts.size(), 3);
    // The result names the contact of the last card. Imports can shift positions: Durand now
    // stands at index 0, where Martin was, so the index passed in no longer points to the same
    // contact.
    QCOMPARE(m_doc.contacts[r.select].name, QStringLiteral("Petit"));
    QCOMPARE(m_doc.contacts[0].name, QStringLiteral("Durand"));
    QCOMPARE(m_doc.contacts[0].listsMask, 0x2ull);
    // The picture between the cards is passed over, and the second card is still imported.
    QVERIFY(m_doc.contacts[1].photo.isEmpty());
}

void TestFileDrop::voiceRules()
{
    const QByteArray first = wave(100);
    const QByteArray second = wave(60);
    const QString a = write(QStringLiteral("a.wav"), first);
    const QString b = write(QStringLiteral("b.wav"), second);
    ScriptedPrompts prompts;
    // Without a current contact every voice is passed over.
    FileDrop::WindowResult r = FileDrop::dropOnWindow({a, b}, m_doc, -1, {}, prompts);
    QVERIFY(!r.contactChanged);
    // The first voice loads and stops the drop.
    r = FileDrop::dropOnWindow({a, b}, m_doc, 0, {}, prompts);
    QVERIFY(r.contactChanged);
    QCOMPARE(m_doc.contacts[0].voice, first);
    QVERIFY(prompts.asked.isEmpty());
    // No to the first replacement goes on with the next file.
    prompts.answers = {false, true};
    r = FileDrop::dropOnWindow({a, b}, m_doc, 0, {}, prompts);
    QCOMPARE(prompts.asked, (QList<int>{1082, 1082}));
    QCOMPARE(m_doc.contacts[0].voice, second);
}

void TestFileDrop::notVoices_data()
{
    QTest::addColumn<QByteArray>("bytes");
    // The RIFF header, the WAVE and fmt marks and the fmt size take 20 bytes, so 19 stop one byte
    // short of them.
    QTest::newRow("19 bytes") << wave(0).left(19);
    QByteArray avi = wave(40);
    // Eight bytes replace "WAVEfmt " in place, so the RIFF mark stays valid and only the kind is
    // wrong.
    avi.replace(8, 8, "AVI LIST");
    QTest::newRow("other RIFF kind") << avi;
    QTest::newRow("empty") << QByteArray();
}

void TestFileDrop::notVoices()
{
    QFETCH(QByteArray, bytes);
    const QString path = write(QStringLiteral("x.wav"), bytes);
    ScriptedPrompts prompts;
    const FileDrop::WindowResult r = FileDrop::dropOnWindow({path}, m_doc, 0, {}, prompts);
    QVERIFY(!r.contactChanged);
    QVERIFY(m_doc.contacts[0].voice.isEmpty());
    // The file is passed over without a message, and the editor below has to turn it away as well.
    QVERIFY(prompts.warned.isEmpty());
    CAbonne copy;
    QVERIFY(!FileDrop::dropOnEditor({path}, copy, prompts));
    QVERIFY(copy.voice.isEmpty());
}

void TestFileDrop::contactFileOpens()
{
    ContactDocument other;
    CAbonne c;
    c.name = QStringLiteral("Autre");
    other.contacts = {c};
    const QString zka = m_dir->filePath(QStringLiteral("autre.zka"));
    QCOMPARE(ContactFile::save(zka, other), ContactFile::Result::Ok);
    const QString zka2 = m_dir->filePath(QStringLiteral("encore.zka"));
    QCOMPARE(ContactFile::save(zka2, other), ContactFile::Result::Ok);
    // Opening is handed to the prompts object, which here only notes the path. That makes it
    // visible that the second contact file is left alone.
    ScriptedPrompts prompts;
    const FileDrop::WindowResult r = FileDrop::dropOnWindow({zka, zka2}, m_doc, 0, {}, prompts);
    QVERIFY(r.opened);
    QCOMPARE(prompts.opened, QStringList{zka});
}

void TestFileDrop::editorTakesFirstFileOnly()
{
    const QString text = write(QStringLiteral("a.txt"), "abc");
    const QString photo = image(QStringLiteral("b.bmp"), Qt::red);
    ScriptedPrompts prompts;
    CAbonne copy;
    // The photo in second place does not help: the editor looks at the first file and stops there.
    // With the order reversed, the text file does no harm.
    QVERIFY(!FileDrop::dropOnEditor({text, photo}, copy, prompts));
    QVERIFY(copy.photo.isEmpty());
    QVERIFY(FileDrop::dropOnEditor({photo, text}, copy, prompts));
    QVERIFY(!copy.photo.isEmpty());
}

void TestFileDrop::editorVoiceQuestion()
{
    const QString path = write(QStringLiteral("v.wav"), wave(10));
    ScriptedPrompts prompts;
    CAbonne copy;
    copy.voice = wave(4);
    // No answer is prepared, so the question is answered No: the drop reports no change and the
    // old voice stays. The second drop answers Yes and replaces it.
    QVERIFY(!FileDrop::dropOnEditor({path}, copy, prompts));
    QCOMPARE(prompts.asked, QList<int>{1082});
    QCOMPARE(copy.voice, wave(4));
    prompts.answers = {true};
    QVERIFY(FileDrop::dropOnEditor({path}, copy, prompts));
    QCOMPARE(copy.voice, wave(10));
}

ZORVIK_TEST_GUILESS_MAIN(TestFileDrop)
#include "tst_filedrop.moc"
