/*
 * Checks the photo and voice commands on a fake host's document, and the same work inside the
 * contact editor. Before each test the document gets two contacts, the first with a red photo and
 * a voice, the second with neither, and the tests count on these positions. Command tests choose a
 * contact with current() and then run the command; editor tests trigger menu entries or send drop
 * events and look at the editor's own contact. The sound recorder is a shell script named in the
 * settings, and prompts are answered through ModalDriver, which has to be told before the command
 * runs.
 */
#include "FakeCommandHost.h"
#include "ModalDriver.h"

#include "app/SettingsStore.h"
#include "clipboard/ClipMime.h"
#include "editing/CEditionAbonneDlg.h"
#include "editing/EditingContext.h"
#include "media/MediaFeature.h"
#include "media/PhotoTransfer.h"
#include "media/WavPlayer.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include "TestMain.h"

namespace {

// Gives a 4 by 4 picture of one colour as DIB bytes. The other pictures in these tests are 5 or 6
// wide, so the width alone tells whether a photo was replaced.
QByteArray dibOf(QColor colour)
{
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(colour);
    return PhotoTransfer::dibFromImage(image);
}

// The length 20 is given because the text holds zero bytes; without it the array would end after
// five bytes, at the first zero. The 16 bytes added match the length 16 written in the last four
// bytes of the header.
const QByteArray kWave = QByteArray("RIFF\x24\x00\x00\x00WAVEfmt \x10\x00\x00\x00", 20) + QByteArray(16, '\x02');

// The text must match exactly, the & of the shortcut included. Gives null when no entry has it.
QAction* action(QMenu* menu, const QString& text)
{
    for (QAction* a : menu->actions()) {
        if (a->text() == text)
            return a;
    }
    return nullptr;
}

} // namespace

class TestMediaFeature : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void photoCopyPaste();
    void photoPasteAsksBeforeReplacing();
    void erasePhoto();
    void voiceCopyPasteNoKeepsBoth();
    void playWithoutSoundOutput();
    void editorMenusFilled();
    void editorRecordsWhileWindowWaits();
    void editorRecorderClosedWithoutSaving();
    void editorTakesDroppedPhoto();

private:
    QString script(const QByteArray& body);
    std::unique_ptr<CEditionAbonneDlg> openEditor(const CAbonne& contact);

    std::unique_ptr<QTemporaryDir> m_dir;
    // Serves as the temporary folder for the whole run, so the tests can look in it for sound
    // files left behind.
    QTemporaryDir m_temp;
    std::unique_ptr<SettingsStore> m_settings;
    std::unique_ptr<FakeCommandHost> m_host;
};

void TestMediaFeature::initTestCase()
{
    // No sound output here, whatever the machine has: playing must still do no harm.
    WavPlayer::setOutputCheck([] { return false; });
    // Qt takes its temporary folder from TMPDIR on Unix. With a folder of our own, files of other
    // programs cannot disturb the search for leftovers.
    qputenv("TMPDIR", QFile::encodeName(m_temp.path()));
}

void TestMediaFeature::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_settings = std::make_unique<SettingsStore>(m_dir->filePath(QStringLiteral("s.ini")));
    m_host = std::make_unique<FakeCommandHost>(*m_settings);
    MediaFeature::registerCommands(m_host->registry());
    CAbonne a, b;
    a.name = QStringLiteral("Dupont");
    a.photo.SetFromDib(dibOf(Qt::red));
    a.voice = kWave;
    b.name = QStringLiteral("Martin");
    // Contact 0 has something to copy, play and erase; contact 1 is the empty target for pasting
    // and recording.
    m_host->document().contacts = {a, b};
    QGuiApplication::clipboard()->clear();
    ModalDriver::resetTimeouts();
}

void TestMediaFeature::cleanup()
{
    QVERIFY(!ModalDriver::modalTimedOut());
    // The host works on the settings store by reference, so it goes before init() replaces that
    // store.
    m_host.reset();
}

// Writes the body as an executable shell script and returns its path. The name is fixed, so a
// second call in the same test would replace the first script.
QString TestMediaFeature::script(const QByteArray& body)
{
    const QString path = m_dir->filePath(QStringLiteral("recorder.sh"));
    QFile f(path);
    // QVERIFY cannot be used here, because on failure it returns without a value and this method
    // has to return a path.
    if (!f.open(QIODevice::WriteOnly))
        qFatal("cannot write script");
    f.write("#!/bin/sh\n" + body);
    // Closed before anybody starts it, so that the whole text is in the file.
    f.close();
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return path;
}

// Shows the editor without waiting for it to close, so the test can go on working with it. The
// editor gets the host's widget as parent, and therefore must be gone before cleanup() releases
// the host; a local variable in the test sees to that.
std::unique_ptr<CEditionAbonneDlg> TestMediaFeature::openEditor(const CAbonne& contact)
{
    EditingContext context{*m_settings, nullptr, {}, {}};
    auto editor = std::make_unique<CEditionAbonneDlg>(contact, true, m_host->document(), context,
                                                      &m_host->parentWidget());
    editor->show();
    return editor;
}

void TestMediaFeature::photoCopyPaste()
{
    m_host->current(0);
    QVERIFY(m_host->enabled(Cmd::CopyPhoto));
    QVERIFY(m_host->run(Cmd::CopyPhoto));
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    QVERIFY(data->hasImage());
    QVERIFY(data->hasFormat(ClipMime::bmpType()));

    m_host->current(1);
    // Without a photo there is nothing to copy, but the picture on the clipboard can still be
    // pasted.
    QVERIFY(!m_host->enabled(Cmd::CopyPhoto));
    QVERIFY(m_host->enabled(Cmd::PastePhoto));
    QVERIFY(m_host->run(Cmd::PastePhoto));
    // The bytes are compared, not only the look: a copy within the program must not change the
    // photo.
    QCOMPARE(m_host->document().contacts[1].photo.dib(), m_host->document().contacts[0].photo.dib());
    QCOMPARE(m_host->changes.last().what, CommandHost::Change::Contact);
    QVERIFY(m_host->document().modified);
}

// A picture copied by another program (no .bmp file beside it) is taken too.
void TestMediaFeature::photoPasteAsksBeforeReplacing()
{
    QImage blue(5, 5, QImage::Format_ARGB32);
    blue.fill(Qt::blue);
    QGuiApplication::clipboard()->setImage(blue);
    m_host->current(0);
    const QByteArray before = m_host->document().contacts[0].photo.dib();
    // Answering no leaves the photo as it was, and the command still counts as run.
    ModalDriver::answer(QStringLiteral("prompt1083"), false);
    QVERIFY(m_host->run(Cmd::PastePhoto));
    QCOMPARE(m_host->document().contacts[0].photo.dib(), before);
    ModalDriver::answer(QStringLiteral("prompt1083"), true);
    QVERIFY(m_host->run(Cmd::PastePhoto));
    QCOMPARE(m_host->document().contacts[0].photo.width(), 5);
    // The centre of the 5 by 5 picture; it shows that the colour came through the conversion as
    // well as the size.
    QCOMPARE(m_host->document().contacts[0].photo.toQImage().pixelColor(2, 2), QColor(Qt::blue));
}

void TestMediaFeature::erasePhoto()
{
    m_host->current(0);
    ModalDriver::answer(QStringLiteral("prompt1036"), true);
    QVERIFY(m_host->run(Cmd::ErasePhoto));
    QVERIFY(m_host->document().contacts[0].photo.isEmpty());
    QVERIFY(!m_host->enabled(Cmd::ErasePhoto));
}

// The first paste goes to a contact without a voice and needs no answer. The second finds one and
// asks; after a no, both the contact's voice and the clipboard must be unchanged.
void TestMediaFeature::voiceCopyPasteNoKeepsBoth()
{
    m_host->current(0);
    QVERIFY(m_host->run(Cmd::CopyVoice));
    QCOMPARE(ClipMime::wave(QGuiApplication::clipboard()->mimeData()), kWave);
    m_host->current(1);
    QVERIFY(m_host->run(Cmd::PasteVoice));
    QCOMPARE(m_host->document().contacts[1].voice, kWave);

    auto* other = new QMimeData;
    other->setData(QStringLiteral("audio/x-wav"), kWave + "autre");
    // The clipboard takes ownership of the data, hence the plain new without a delete.
    QGuiApplication::clipboard()->setMimeData(other);
    ModalDriver::answer(QStringLiteral("prompt1082"), false);
    QVERIFY(m_host->run(Cmd::PasteVoice));
    QCOMPARE(m_host->document().contacts[1].voice, kWave);
    QCOMPARE(ClipMime::wave(QGuiApplication::clipboard()->mimeData()), kWave + "autre");
}

// Whether the command is enabled depends on the contact's voice, not on the sound output: it is
// enabled for contact 0 although nothing can be played.
void TestMediaFeature::playWithoutSoundOutput()
{
    m_host->current(0);
    QVERIFY(m_host->enabled(Cmd::PlayVoice));
    QVERIFY(m_host->run(Cmd::PlayVoice));
    m_host->current(1);
    QVERIFY(!m_host->enabled(Cmd::PlayVoice));
}

void TestMediaFeature::editorMenusFilled()
{
    auto editor = openEditor(m_host->document().contacts[1]);
    // The counts would include separators, which are actions of a menu too.
    QCOMPARE(editor->photoMenu()->actions().size(), 4);
    QCOMPARE(editor->voiceMenu()->actions().size(), 7);
    // Playing without a voice gives the alert sound and changes nothing.
    action(editor->voiceMenu(), QStringLiteral("&Ecouter la voix actuelle"))->trigger();
    QVERIFY(editor->contact().voice.isEmpty());
}

// The recorder runs while the window shows that it waits; what it saved becomes the voice.
void TestMediaFeature::editorRecordsWhileWindowWaits()
{
    // The recorder saves only once the test has seen the wait: a busy machine cannot let it end
    // before the window shows that it waits.
    const QString go = m_dir->filePath(QStringLiteral("go"));
    // The script looks for the "go" file up to 1500 times, 0.02 s apart, so for about 30 s, and
    // then saves in any case: a failed test does not leave it running for ever. The file to write
    // is its first argument.
    m_settings->setSetting(QStringLiteral("VoixNewPrg"),
                           script("i=0; while [ ! -e '" + QFile::encodeName(go) + "' ] && [ $i -lt 1500 ]; do "
                                  "sleep 0.02; i=$((i + 1)); done\nprintf 'nouvelle voix' > \"$1\"\n"));
    auto editor = openEditor(m_host->document().contacts[1]);
    bool waited = false;
    ModalDriver::whenModal(QStringLiteral("externalWait"), [&](QWidget* w) {
        waited = true;
        // Escape does not end the wait.
        QTest::keyClick(w, Qt::Key_Escape);
        // Kept in a variable and checked only after the "go" file exists. A failing check leaves
        // the handler at once, and the recorder would then wait out its full time.
        const bool stillWaiting = w->isVisible();
        QFile file(go);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(stillWaiting);
    }, 20000);
    action(editor->voiceMenu(), QStringLiteral("En&registrer nouvelle voix"))->trigger();
    // The recorder runs without holding the window; its end takes the notice down.
    QTRY_VERIFY_WITH_TIMEOUT(!QApplication::activeModalWidget(), 30000);
    QVERIFY(waited);
    QCOMPARE(editor->contact().voice, QByteArray("nouvelle voix"));
    // The file the recorder wrote to has to be removed once its content has been taken.
    QVERIFY(QDir(m_temp.path()).entryList({QStringLiteral("wav*")}, QDir::Files).isEmpty());
}

void TestMediaFeature::editorRecorderClosedWithoutSaving()
{
    // The script ends with success but writes nothing, so a good exit code alone must not replace
    // or empty the voice the contact already has.
    m_settings->setSetting(QStringLiteral("VoixNewPrg"), script("sleep 0.3\nexit 0\n"));
    CAbonne c = m_host->document().contacts[0];
    auto editor = openEditor(c);
    // The wait closes by itself when the recorder ends; on a busy machine it may not even show.
    action(editor->voiceMenu(), QStringLiteral("En&registrer nouvelle voix"))->trigger();
    // The recorder runs without holding the window; its end takes the notice down.
    QTRY_VERIFY_WITH_TIMEOUT(!QApplication::activeModalWidget(), 30000);
    QCOMPARE(editor->contact().voice, kWave);
    QVERIFY(QDir(m_temp.path()).entryList({QStringLiteral("wav*")}, QDir::Files).isEmpty());
}

void TestMediaFeature::editorTakesDroppedPhoto()
{
    auto editor = openEditor(m_host->document().contacts[1]);
    QImage green(6, 6, QImage::Format_RGB32);
    green.fill(Qt::green);
    const QString path = m_dir->filePath(QStringLiteral("vert.png"));
    QVERIFY(green.save(path));
    // Lives on the stack, as the two events only point to it; it has to outlast both of them.
    QMimeData data;
    // The second file is never created. Only the first one counts, and the missing one must not
    // prevent the drop.
    data.setUrls({QUrl::fromLocalFile(path), QUrl::fromLocalFile(m_dir->filePath(QStringLiteral("autre.png")))});
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(editor.get(), &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(editor.get(), &drop);
    // Retried, because the photo may arrive after the drop event has returned.
    QTRY_COMPARE(editor->contact().photo.width(), 6);
    // The document's contact changes only with the editor's OK.
    QVERIFY(m_host->document().contacts[1].photo.isEmpty());
}

ZORVIK_TEST_MAIN(TestMediaFeature)
#include "tst_mediafeature.moc"
