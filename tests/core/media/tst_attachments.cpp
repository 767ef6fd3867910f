/*
 * Exercises saving, loading, erasing and pasting a contact's photo and voice, with the dialogs
 * replaced by a scripted object. A test queues answers in ScriptedPrompts, calls an Attachments
 * function, then checks the contact, the disk, the stored settings and the questions recorded on
 * the way. QTest runs init before each test function, so a test starts with a new folder, a
 * settings store on a file inside it and a contact holding a red photo. Messages are compared by
 * text id, so the checks don't depend on their wording.
 */
#include "app/SettingsStore.h"
#include "data/CAbonne.h"
#include "media/Attachments.h"
#include "media/MediaPrompts.h"
#include "media/PhotoSave.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>
#include "TestMain.h"

namespace {

// Answers leave their queue from the front while questions are appended as they arrive, so a test
// can check both the decision taken and how often the user was asked. A queue that has run dry
// refuses: an unplanned file dialog is cancelled and an unplanned question gets No.
class ScriptedPrompts : public MediaPrompts
{
public:
    QList<FileAnswer> files;   // answers to the file dialogs, in turn; cancel when none is left
    QList<bool> answers;       // Yes/No answers; No when none is left
    QList<FileQuestion> fileQuestions;
    QList<int> asked;
    // Grows in step with asked, so the same index in both lists means the same question.
    QStringList askedArguments;
    QList<int> warned;
    // Counts the switches to busy only; setBusy(false) adds 0.
    int busyCalls = 0;

    FileAnswer chooseFile(const FileQuestion& q) override
    {
        fileQuestions.append(q);
        return files.isEmpty() ? FileAnswer{} : files.takeFirst();
    }
    bool askYesNo(int textId, bool, const QString& argument) override
    {
        // Recorded before the answer is picked, so a refused question is listed too.
        asked.append(textId);
        askedArguments.append(argument);
        // The emptiness test has to come first, because takeFirst must not be called on an empty
        // QList.
        return !answers.isEmpty() && answers.takeFirst();
    }
    void warn(int textId) override { warned.append(textId); }
    void setBusy(bool busy) override { busyCalls += busy ? 1 : 0; }
};

// Builds the header-plus-pixels block that a bitmap has outside a file. Qt writes a complete BMP
// into memory, and mid(14) drops the 14-byte file header in front of the info header.
QByteArray dibOf(QColor colour)
{
    QImage image(5, 4, QImage::Format_RGB888);
    image.fill(colour);
    QByteArray bmp;
    QBuffer buffer(&bmp);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "BMP");
    return bmp.mid(14);
}

// The length 20 is given because the text holds zero bytes; without it the QByteArray would stop
// at the first one, after 5 bytes. With the 8 filler bytes the array is 28 long.
const QByteArray kWave = QByteArray("RIFF\x24\x00\x00\x00WAVEfmt \x10\x00\x00\x00", 20) + QByteArray(8, '\x01');

// A file that can't be opened gives the same empty array as an empty file, so a comparison with
// real content fails in both cases.
QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class TestAttachments : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void choices();
    void withExtension_data();
    void withExtension();
    void saveJpegWithoutExtension();
    void overwriteNoAsksAgain();
    void saveFailureWarns();
    void saveCancelled();
    void loadPhoto();
    void loadPhotoFailure();
    void loadVoiceRefusesNonWave();
    void saveVoice();
    void erase();
    void pasteVoiceNoKeepsVoice();
    void pastePhoto();
    void programsAndStartFile();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<SettingsStore> m_settings;
    CAbonne m_contact;
};

// The folder is made first because the settings path lies inside it. Replacing the pointers also
// drops the previous test's folder and settings, so remembered filters and directories don't leak
// from one test to the next.
void TestAttachments::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_settings = std::make_unique<SettingsStore>(m_dir->filePath(QStringLiteral("settings.ini")));
    m_contact = CAbonne();
    m_contact.name = QStringLiteral("Dupont");
    m_contact.photo.SetFromDib(dibOf(Qt::red));
}

// Maps the number of a filter entry to an image format and the writer option that goes with it;
// entry 8, for example, is JPEG with option 80.
void TestAttachments::choices()
{
    QCOMPARE(PhotoSave::choice(8).format, int(CImage::Jpeg));
    QCOMPARE(PhotoSave::choice(8).option, 80);
    QCOMPARE(PhotoSave::choice(6).format, int(CImage::Tga));
    QCOMPARE(PhotoSave::choice(6).option, 1);
    QCOMPARE(PhotoSave::choice(12).option, 3);
    QCOMPARE(PhotoSave::choice(13).format, int(CImage::Png));
    // 0 and 14 lie on either side of the entries checked above, and both give the Windows bitmap
    // format.
    QCOMPARE(PhotoSave::choice(0).format, int(CImage::BmpWindows));
    QCOMPARE(PhotoSave::choice(14).format, int(CImage::BmpWindows));
}

void TestAttachments::withExtension_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("entry");
    QTest::addColumn<QString>("result");
    QTest::newRow("jpeg") << QStringLiteral("/a/photo") << 8 << QStringLiteral("/a/photo.jpg");
    QTest::newRow("os2") << QStringLiteral("/a/photo") << 2 << QStringLiteral("/a/photo.bmp");
    QTest::newRow("rle") << QStringLiteral("/a/photo") << 3 << QStringLiteral("/a/photo.rle");
    QTest::newRow("tiff lzw") << QStringLiteral("/a/photo") << 11 << QStringLiteral("/a/photo.tif");
    // An extension already typed wins over the chosen entry: entry 13 would add .png, but .jpeg
    // stays.
    QTest::newRow("kept") << QStringLiteral("/a/photo.jpeg") << 13 << QStringLiteral("/a/photo.jpeg");
    // Only a dot in the file name counts as an extension. Searching the whole path would find the
    // one in a.b and add nothing.
    QTest::newRow("dot in folder") << QStringLiteral("/a.b/photo") << 13 << QStringLiteral("/a.b/photo.png");
}

void TestAttachments::withExtension()
{
    QFETCH(QString, path);
    QFETCH(int, entry);
    QTEST(PhotoSave::withExtension(path, entry), "result");
}

// Follows one save from the remembered settings, through the dialog, to the file and back into the
// settings. The stored values differ from the answer (filter 5 against 8, another folder) so that
// reading and writing them can be told apart.
void TestAttachments::saveJpegWithoutExtension()
{
    ScriptedPrompts prompts;
    prompts.files = {{m_dir->filePath(QStringLiteral("portrait")), 8}};
    m_settings->setSetting(QStringLiteral("DefaultSavePhotoFilter"), 5);
    m_settings->setSetting(QStringLiteral("DefaultSavePhotoDirectory"), QStringLiteral("/ailleurs"));
    Attachments::savePhoto(m_contact, prompts, *m_settings);

    QCOMPARE(prompts.fileQuestions.size(), 1);
    QCOMPARE(prompts.fileQuestions[0].filterTextId, 1119);
    QCOMPARE(prompts.fileQuestions[0].filterIndex, 5);
    QCOMPARE(prompts.fileQuestions[0].folder, QStringLiteral("/ailleurs"));
    QVERIFY(prompts.fileQuestions[0].save);
    QVERIFY(prompts.warned.isEmpty());
    const QString written = m_dir->filePath(QStringLiteral("portrait.jpg"));
    QVERIFY(QFile::exists(written));
    // The bare name must be absent as well: the extension is added before writing, not by a later
    // copy.
    QVERIFY(!QFile::exists(m_dir->filePath(QStringLiteral("portrait"))));
    // The bytes of the JPEG writer at quality 80, and not at its default quality.
    CImage photo = m_contact.photo;
    QByteArray at80, at75;
    QVERIFY(photo.SaveToMemory(at80, CImage::Jpeg, 80));
    QVERIFY(photo.SaveToMemory(at75, CImage::Jpeg, 75));
    QCOMPARE(fileBytes(written), at80);
    // Without this difference the comparison above would also pass if the quality setting were
    // ignored.
    QVERIFY(at80 != at75);
    QCOMPARE(m_settings->setting(QStringLiteral("DefaultSavePhotoFilter"), 0), 8);
    // The folder of the chosen file is remembered, not the one the dialog opened in.
    QCOMPARE(m_settings->setting(QStringLiteral("DefaultSavePhotoDirectory"), QString()), QDir::cleanPath(m_dir->path()));
}

// Answering No to the overwrite question reopens the file dialog instead of ending the save. The
// first round uses up the No, the second the Yes, hence two dialogs and text 1120 asked twice.
void TestAttachments::overwriteNoAsksAgain()
{
    const QString existing = m_dir->filePath(QStringLiteral("photo.png"));
    QFile f(existing);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("old");
    // Closing flushes the old content to disk, so the save meets a real file.
    f.close();
    ScriptedPrompts prompts;
    prompts.files = {{existing, 13}, {existing, 13}};
    prompts.answers = {false, true};
    Attachments::savePhoto(m_contact, prompts, *m_settings);
    QCOMPARE(prompts.fileQuestions.size(), 2);
    QCOMPARE(prompts.asked, (QList<int>{1120, 1120}));
    QCOMPARE(prompts.askedArguments.first(), existing);
    // The PNG signature shows that the Yes replaced the old text.
    QVERIFY(fileBytes(existing).startsWith("\x89PNG"));
}

// The parent folders don't exist, so the write fails and text 1121 is shown once.
void TestAttachments::saveFailureWarns()
{
    ScriptedPrompts prompts;
    prompts.files = {{m_dir->filePath(QStringLiteral("no/folder/p.png")), 13}};
    Attachments::savePhoto(m_contact, prompts, *m_settings);
    QCOMPARE(prompts.warned, QList<int>{1121});
}

// No answer is queued, so the dialog returns a default FileAnswer, which counts as a cancel. The
// remembered filter must then keep its value 3.
void TestAttachments::saveCancelled()
{
    ScriptedPrompts prompts;
    m_settings->setSetting(QStringLiteral("DefaultSavePhotoFilter"), 3);
    Attachments::savePhoto(m_contact, prompts, *m_settings);
    QCOMPARE(prompts.fileQuestions.size(), 1);
    QCOMPARE(m_settings->setting(QStringLiteral("DefaultSavePhotoFilter"), 0), 3);
    QVERIFY(prompts.warned.isEmpty());
}

// The new image is 6 pixels wide against 5 for the one set in init, so the width proves the
// replacement.
void TestAttachments::loadPhoto()
{
    const QString path = m_dir->filePath(QStringLiteral("bleu.png"));
    QImage blue(6, 6, QImage::Format_RGB888);
    blue.fill(Qt::blue);
    QVERIFY(blue.save(path, "PNG"));
    ScriptedPrompts prompts;
    prompts.files = {{path, 2}};
    QVERIFY(Attachments::loadPhoto(m_contact, prompts, *m_settings));
    QCOMPARE(m_contact.photo.width(), 6);
    QCOMPARE(prompts.fileQuestions[0].filterTextId, 1032);
    // Nothing is stored in the new settings yet, so the dialog starts at filter 1; the answer's 2
    // is what gets remembered.
    QCOMPARE(prompts.fileQuestions[0].filterIndex, 1);
    QCOMPARE(m_settings->setting(QStringLiteral("DefaultImgFilter"), 0), 2);
    QCOMPARE(m_settings->setting(QStringLiteral("DefaultImgDir"), QString()), QDir::cleanPath(m_dir->path()));
    QCOMPARE(prompts.busyCalls, 1);
}

// The name ends in .png but the content is text, so decoding fails. The contact must keep its old
// photo, compared with a copy taken before the call.
void TestAttachments::loadPhotoFailure()
{
    const QString path = m_dir->filePath(QStringLiteral("faux.png"));
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("pas une image");
    f.close();
    const CImage before = m_contact.photo;
    ScriptedPrompts prompts;
    prompts.files = {{path, 1}};
    QVERIFY(!Attachments::loadPhoto(m_contact, prompts, *m_settings));
    QCOMPARE(prompts.warned, QList<int>{1033});
    QVERIFY(m_contact.photo == before);
}

// 19 bytes is one short of the 20-byte wave header, so the file is refused and the voice already
// held stays.
void TestAttachments::loadVoiceRefusesNonWave()
{
    const QString bad = m_dir->filePath(QStringLiteral("court.wav"));
    QFile f(bad);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(kWave.left(19));
    f.close();
    m_contact.voice = kWave;
    ScriptedPrompts prompts;
    prompts.files = {{bad, 1}};
    QVERIFY(!Attachments::loadVoice(m_contact, prompts, *m_settings));
    QCOMPARE(prompts.warned, QList<int>{1035});
    QCOMPARE(m_contact.voice, kWave);
    QCOMPARE(prompts.fileQuestions[0].filterTextId, 1034);
}

void TestAttachments::saveVoice()
{
    m_contact.voice = kWave;
    ScriptedPrompts prompts;
    const QString path = m_dir->filePath(QStringLiteral("voix.wav"));
    prompts.files = {{path, 1}};
    Attachments::saveVoice(m_contact, prompts, *m_settings);
    QCOMPARE(fileBytes(path), kWave);
    QVERIFY(prompts.fileQuestions[0].confirmOverwrite);
    QCOMPARE(prompts.fileQuestions[0].defaultSuffix, QStringLiteral("wav"));
    QCOMPARE(m_settings->setting(QStringLiteral("DefaultSaveVoixDirectory"), QString()), QDir::cleanPath(m_dir->path()));
    prompts.files = {{m_dir->filePath(QStringLiteral("x/y/voix.wav")), 1}};
    Attachments::saveVoice(m_contact, prompts, *m_settings);
    // Both saves share one prompts object, so a list with a single 1121 also shows that the first
    // save gave no warning.
    QCOMPARE(prompts.warned, QList<int>{1121});
}

// With no answer queued the first erase gets No and keeps the photo. The two Yes answers then
// serve the photo and the voice, which gives 1036 twice and 1037 once.
void TestAttachments::erase()
{
    m_contact.voice = kWave;
    ScriptedPrompts prompts;
    QVERIFY(!Attachments::erasePhoto(m_contact, prompts));
    QVERIFY(!m_contact.photo.isEmpty());
    prompts.answers = {true, true};
    QVERIFY(Attachments::erasePhoto(m_contact, prompts));
    QVERIFY(Attachments::eraseVoice(m_contact, prompts));
    QCOMPARE(prompts.asked, (QList<int>{1036, 1036, 1037}));
    QVERIFY(m_contact.photo.isEmpty());
    QVERIFY(m_contact.voice.isEmpty());
}

// The contact already has a voice, so pasting asks before replacing it. The same bytes are offered
// twice, and only the Yes lets them in.
void TestAttachments::pasteVoiceNoKeepsVoice()
{
    m_contact.voice = kWave;
    const QByteArray other = kWave + "autre";
    ScriptedPrompts prompts;
    QVERIFY(!Attachments::pasteVoice(m_contact, other, prompts));
    QCOMPARE(prompts.asked, QList<int>{1082});
    QCOMPARE(m_contact.voice, kWave);
    prompts.answers = {true};
    QVERIFY(Attachments::pasteVoice(m_contact, other, prompts));
    QCOMPARE(m_contact.voice, other);
}

void TestAttachments::pastePhoto()
{
    ScriptedPrompts prompts;
    const QByteArray blue = dibOf(Qt::blue);
    QVERIFY(!Attachments::pastePhoto(m_contact, blue, {}, prompts));
    QCOMPARE(prompts.asked, QList<int>{1083});
    prompts.answers = {true};
    QVERIFY(Attachments::pastePhoto(m_contact, blue, {}, prompts));
    QCOMPARE(m_contact.photo.dib(), blue);
    // A block that is no bitmap asks nothing and changes nothing.
    prompts.asked.clear();
    QVERIFY(!Attachments::pastePhoto(m_contact, QByteArray(10, 'x'), {}, prompts));
    // An empty list shows that the block was rejected before the question, not refused by the No
    // that an empty queue would give.
    QVERIFY(prompts.asked.isEmpty());
}

void TestAttachments::programsAndStartFile()
{
    QCOMPARE(Attachments::recorderProgram(*m_settings), QStringLiteral("audacity"));
    QCOMPARE(Attachments::editorProgram(*m_settings), QStringLiteral("audacity"));
    QVERIFY(Attachments::startingFile(*m_settings).endsWith(QStringLiteral("/Sonbegin.wav")));
    m_settings->setSetting(QStringLiteral("VoixNewFileUse"), QStringLiteral("/home/x/debut.wav"));
    QCOMPARE(Attachments::startingFile(*m_settings), QStringLiteral("/home/x/debut.wav"));
    // A null value that was stored stands as it is; the default program applies when the setting
    // is absent.
    m_settings->setSetting(QStringLiteral("VoixNewPrg"), QString());
    QCOMPARE(Attachments::recorderProgram(*m_settings), QString());
}

ZORVIK_TEST_GUILESS_MAIN(TestAttachments)
#include "tst_attachments.moc"
