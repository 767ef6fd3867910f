/*
 * Runs real child processes through ExternalVoiceRun and checks what it makes of the file they
 * leave behind. A test writes a shell script, starts a recording or an edit with it, lets finish
 * spin the event loop until the run ends, then reads the outcome, the voice bytes and the message
 * id. TMPDIR is redirected once, before the first run, so that leftover temporary files can be
 * counted. The two folders last for the whole class, which is why init clears what an earlier test
 * left in them.
 */
#include "media/ExternalVoiceRun.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include "TestMain.h"

using Outcome = ExternalVoiceRun::Outcome;

namespace {

// A 44-byte silent wave start: 20 header bytes, then 24 zeros. The size field 0x24 is 36, which is
// 44 less the 8 bytes before the counted part. The explicit 20 keeps the embedded zeros from
// ending the text early.
const QByteArray kStart = QByteArray("RIFF\x24\x00\x00\x00WAVEfmt \x10\x00\x00\x00", 20) + QByteArray(24, '\0');

} // namespace

// Small shell scripts stand in for the recorder and the editor; each notes the path it was
// given in a side file so the test can see the temporary file is gone afterwards.
class TestExternalVoiceRun : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void commandLine();
    void recorderClosedWithoutSaving();
    void recorderSaves();
    void recorderDeletesItsFile();
    void recorderEmptiesItsFile();
    void recorderNotSet();
    void recorderMissing();
    void startingFileMissing();
    void programInFolderWithSpaces();
    void editorChangesVoice();
    void editorTouchesOnly();
    void editorMissingSaysNothing();
    void editorNotSet();

private:
    QString script(const QString& name, const QByteArray& body);
    QString startFile();
    // Runs until finished; false when the run ended at once.
    bool finish(ExternalVoiceRun& run, bool started);
    QStringList temporaryFiles() const;
    QString givenPath() const;

    // Holds the scripts, the starting file and the side file, apart from m_temp so that they can't
    // be mistaken for temporary files of a run.
    QTemporaryDir m_dir;
    QTemporaryDir m_temp;
};

void TestExternalVoiceRun::initTestCase()
{
    QVERIFY(m_dir.isValid() && m_temp.isValid());
    // The temporary files go where the test can count them.
    qputenv("TMPDIR", QFile::encodeName(m_temp.path()));
    // Confirms that Qt picked up the new TMPDIR. Otherwise the checks for leftovers would look in
    // a folder shared with other programs.
    QCOMPARE(QDir::tempPath(), QDir::cleanPath(m_temp.path()));
}

// A side file from the previous test would make a program that never ran look as if it had, and a
// leftover wav file would fail a later count.
void TestExternalVoiceRun::init()
{
    QFile::remove(m_dir.filePath(QStringLiteral("given")));
    for (const QString& f : temporaryFiles())
        QFile::remove(QDir(QDir::tempPath()).filePath(f));
}

// Returns the path of an executable script that first writes its argument to the side file and
// then runs body. Names are reused between tests, so the old text is truncated.
QString TestExternalVoiceRun::script(const QString& name, const QByteArray& body)
{
    const QString path = m_dir.filePath(name);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qFatal("cannot write script");
    f.write("#!/bin/sh\nprintf '%s' \"$1\" > '" + QFile::encodeName(m_dir.filePath(QStringLiteral("given"))) + "'\n");
    f.write(body);
    // Closed before it is run: the text must be on disk, and Linux refuses to execute a file that
    // is still open for writing.
    f.close();
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return path;
}

// The QFile destructor closes and flushes the file on return, so the caller gets a path to
// complete content.
QString TestExternalVoiceRun::startFile()
{
    const QString path = m_dir.filePath(QStringLiteral("start.wav"));
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qFatal("cannot write start file");
    f.write(kStart);
    return path;
}

// The start call is evaluated as an argument, before the spy exists. A run that returns true must
// therefore emit finished later, from the event loop; a signal sent earlier would be missed and
// the wait would run out after 15 seconds.
bool TestExternalVoiceRun::finish(ExternalVoiceRun& run, bool started)
{
    if (!started)
        return false;
    QSignalSpy spy(&run, &ExternalVoiceRun::finished);
    // qFatal is used because QVERIFY returns without a value and can't be used in a function that
    // returns bool.
    if (!spy.wait(15000))
        qFatal("the stand-in program did not end");
    return true;
}

QStringList TestExternalVoiceRun::temporaryFiles() const
{
    return QDir(QDir::tempPath()).entryList({QStringLiteral("wav*")}, QDir::Files);
}

// Empty when the side file is absent, which is how a test sees that the program never ran.
QString TestExternalVoiceRun::givenPath() const
{
    QFile f(m_dir.filePath(QStringLiteral("given")));
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// The command is split at spaces, quotes keep a part together, and the file path is added last. A
// blank command gives an empty list instead of a list with just the path.
void TestExternalVoiceRun::commandLine()
{
    QCOMPARE(ExternalVoiceRun::commandLine(QStringLiteral("audacity"), QStringLiteral("/t/w.wav")),
             (QStringList{QStringLiteral("audacity"), QStringLiteral("/t/w.wav")}));
    QCOMPARE(ExternalVoiceRun::commandLine(QStringLiteral("sox -d \"a b\""), QStringLiteral("/t/w.wav")),
             (QStringList{QStringLiteral("sox"), QStringLiteral("-d"), QStringLiteral("a b"), QStringLiteral("/t/w.wav")}));
    // A file name is never a command line: shell characters stay plain text in one argument.
    QCOMPARE(ExternalVoiceRun::commandLine(QStringLiteral("rec; rm -rf ~"), QStringLiteral("/t/w.wav")).first(),
             QStringLiteral("rec;"));
    QVERIFY(ExternalVoiceRun::commandLine(QStringLiteral("  "), QStringLiteral("/t/w.wav")).isEmpty());
}

// The script leaves its file alone, so the outcome is Unchanged and there is no message.
void TestExternalVoiceRun::recorderClosedWithoutSaving()
{
    ExternalVoiceRun run(ExternalVoiceRun::Mode::Record);
    const QString prg = script(QStringLiteral("rec.sh"), "exit 0\n");
    QVERIFY(finish(run, run.startRecording(prg, startFile())));
    QCOMPARE(run.outcome(), Outcome::Unchanged);
    QCOMPARE(run.messageId(), 0);
    const QString given = givenPath();
    // Also guards the next check: had nothing been noted, an empty path would pass as a file that
    // doesn't exist.
    QVERIFY(QFileInfo(given).fileName().startsWith(QStringLiteral("wav")));
    QVERIFY(!QFile::exists(given));
    QVERIFY(temporaryFiles().isEmpty());
}

void TestExternalVoiceRun::recorderSaves()
{
    ExternalVoiceRun run(ExternalVoiceRun::Mode::Record);
    // The recorded file is not checked for a wave header.
    const QString prg = script(QStringLiteral("rec.sh"), "printf 'enregistrement' > \"$1\"\n");
    QVERIFY(finish(run, run.startRecording(prg, startFile())));
    QCOMPARE(run.outcome(), Outcome::Changed);
    QCOMPARE(run.voice(), QByteArray("enregistrement"));
    QVERIFY(temporaryFiles().isEmpty());
}

// A file that is gone after the program ends counts as a failure, with text 1080, not as an
// unchanged voice.
void TestExternalVoiceRun::recorderDeletesItsFile()
{
    ExternalVoiceRun run(ExternalVoiceRun::Mode::Record);
    const QString prg = script(QStringLiteral("rec.sh"), "rm -f \"$1\"\n");
    QVERIFY(finish(run, run.startRecording(prg, startFile())));
    QCOMPARE(run.outcome(), Outcome::Failed);
    QCOMPARE(run.messageId(), 1080);
}

// The size drops from 44 to 0, yet this counts as Unchanged, so an empty recording can't replace a
// voice.
void TestExternalVoiceRun::recorderEmptiesItsFile()
{
    ExternalVoiceRun run(ExternalVoiceRun::Mode::Record);
    const QString prg = script(QStringLiteral("rec.sh"), ": > \"$1\"\n");
    QVERIFY(finish(run, run.startRecording(prg, startFile())));
    QCOMPARE(run.outcome(), Outcome::Unchanged);
    QVERIFY(temporaryFiles().isEmpty());
}

void TestExternalVoiceRun::recorderNotSet()
{
    ExternalVoiceRun run(ExternalVoiceRun::Mode::Record);
    QVERIFY(!run.startRecording(QString(), startFile()));
    QCOMPARE(run.outcome(), Outcome::Failed);
    QCOMPARE(run.messageId(), 1080);
}

// A launch failure is reported by the start call itself, and the temporary file is removed on that
// path too.
void TestExternalVoiceRun::recorderMissing()
{
    ExternalVoiceRun run(ExternalVoiceRun::Mode::Record);
    QVERIFY(!run.startRecording(m_dir.filePath(QStringLiteral("no-such-recorder")), startFile()));
    QCOMPARE(run.messageId(), 1080);
    QVERIFY(temporaryFiles().isEmpty());
}

void TestExternalVoiceRun::startingFileMissing()
{
    ExternalVoiceRun run(ExternalVoiceRun::Mode::Record);
    const QString prg = script(QStringLiteral("rec.sh"), "exit 0\n");
    QVERIFY(!run.startRecording(prg, m_dir.filePath(QStringLiteral("missing.wav"))));
    QCOMPARE(run.messageId(), 1080);
    // The program exists but must not be started without its starting file.
    QVERIFY(givenPath().isEmpty());
    QVERIFY(temporaryFiles().isEmpty());
}

void TestExternalVoiceRun::programInFolderWithSpaces()
{
    QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("Mes programmes")));
    // The folder has to exist before the script is written into it. The path is passed without
    // quotes, so its space must not split it into a program and an argument.
    const QString prg = script(QStringLiteral("Mes programmes/rec.sh"), "printf 'x' >> \"$1\"\n");
    ExternalVoiceRun run(ExternalVoiceRun::Mode::Record);
    QVERIFY(finish(run, run.startRecording(prg, startFile())));
    QCOMPARE(run.outcome(), Outcome::Changed);
    // Appending shows that the recorder was given a copy of the starting file: 44 bytes plus 1.
    QCOMPARE(run.voice(), kStart + "x");
}

// Editing starts from bytes in memory, not from a file. The 3 appended bytes must come back behind
// the original 44.
void TestExternalVoiceRun::editorChangesVoice()
{
    ExternalVoiceRun run(ExternalVoiceRun::Mode::Edit);
    const QString prg = script(QStringLiteral("edit.sh"), "printf 'fin' >> \"$1\"\n");
    QVERIFY(finish(run, run.startEditing(prg, kStart)));
    QCOMPARE(run.outcome(), Outcome::Changed);
    QCOMPARE(run.voice(), kStart + "fin");
    QVERIFY(temporaryFiles().isEmpty());
}

// Same size, new write time: the editor saved, so the voice is read back.
void TestExternalVoiceRun::editorTouchesOnly()
{
    ExternalVoiceRun run(ExternalVoiceRun::Mode::Edit);
    // The date lies in the past, so a write time that merely differs has to count as a save; a
    // test for a newer time would miss it.
    const QString prg = script(QStringLiteral("edit.sh"), "touch -d '2001-01-01 00:00:00' \"$1\"\n");
    QVERIFY(finish(run, run.startEditing(prg, kStart)));
    QCOMPARE(run.outcome(), Outcome::Changed);
    QCOMPARE(run.voice(), kStart);
}

// Failed as for a missing recorder, but with message 0 where the recorder gives 1080.
void TestExternalVoiceRun::editorMissingSaysNothing()
{
    ExternalVoiceRun run(ExternalVoiceRun::Mode::Edit);
    QVERIFY(!run.startEditing(m_dir.filePath(QStringLiteral("no-such-editor")), kStart));
    QCOMPARE(run.outcome(), Outcome::Failed);
    QCOMPARE(run.messageId(), 0);
    QVERIFY(temporaryFiles().isEmpty());
}

// A command of one space counts as not set. Unlike an editor that can't be found, it has a
// message, 1107.
void TestExternalVoiceRun::editorNotSet()
{
    ExternalVoiceRun run(ExternalVoiceRun::Mode::Edit);
    QVERIFY(!run.startEditing(QStringLiteral(" "), kStart));
    QCOMPARE(run.messageId(), 1107);
}

ZORVIK_TEST_GUILESS_MAIN(TestExternalVoiceRun)
#include "tst_externalvoicerun.moc"
