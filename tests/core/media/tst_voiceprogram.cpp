/*
 * Runs shell scripts as recorder and editor through the VoiceProgram functions, which act on an
 * ExternalFileRun that the test holds. newRun creates the run, startRecording or startEditing
 * launches it, finish waits for its signal, and the test then reads outcome and result. The
 * message comes from messageId, which needs the mode as well as the run. initTestCase has to
 * redirect TMPDIR before any run, because the checks for leftovers count files in that folder.
 */
#include "media/VoiceProgram.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include "TestMain.h"

using Outcome = ExternalFileRun::Outcome;
using VoiceProgram::Mode;

namespace {

// 20 header bytes and 24 zeros make 44, and the size field 0x24 (36) is that length less the first
// 8 bytes. The length argument is needed because the literal contains zero bytes.
const QByteArray kStart = QByteArray("RIFF\x24\x00\x00\x00WAVEfmt \x10\x00\x00\x00", 20) + QByteArray(24, '\0');

} // namespace

// Small shell scripts stand in for the recorder and the editor; each notes the path it was
// given in a side file so the test can see the temporary file is gone afterwards.
class TestVoiceProgram : public QObject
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
    bool finish(ExternalFileRun& run, bool started);
    QStringList temporaryFiles() const;
    QString givenPath() const;

    // Both folders live as long as the test object, so files survive from one test to the next
    // unless init removes them. Scripts and the side file stay here, away from the counted folder.
    QTemporaryDir m_dir;
    QTemporaryDir m_temp;
};

void TestVoiceProgram::initTestCase()
{
    QVERIFY(m_dir.isValid() && m_temp.isValid());
    // The temporary files go where the test can count them.
    qputenv("TMPDIR", QFile::encodeName(m_temp.path()));
    // Stops the whole class if Qt still reports another temporary folder, since init deletes wav
    // files from wherever tempPath points.
    QCOMPARE(QDir::tempPath(), QDir::cleanPath(m_temp.path()));
}

// Makes the two signs used below reliable: an absent side file means that no program ran, and a
// wav file in the temporary folder belongs to the current test.
void TestVoiceProgram::init()
{
    QFile::remove(m_dir.filePath(QStringLiteral("given")));
    for (const QString& f : temporaryFiles())
        QFile::remove(QDir(QDir::tempPath()).filePath(f));
}

// The first script line saves the argument with printf '%s', which adds no newline, so givenPath
// can use the content as a path unchanged. The lines in body run after it and act on the same
// argument.
QString TestVoiceProgram::script(const QString& name, const QByteArray& body)
{
    const QString path = m_dir.filePath(name);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qFatal("cannot write script");
    f.write("#!/bin/sh\nprintf '%s' \"$1\" > '" + QFile::encodeName(m_dir.filePath(QStringLiteral("given"))) + "'\n");
    f.write(body);
    f.close();
    // The owner's execute bit lets the script be started directly, like an installed program.
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return path;
}

// Written anew on each call, so a test can't see changes that an earlier one made to it.
QString TestVoiceProgram::startFile()
{
    const QString path = m_dir.filePath(QStringLiteral("start.wav"));
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qFatal("cannot write start file");
    f.write(kStart);
    return path;
}

// The caller's start call has already run when this body begins, and the spy is attached only
// here. A start that returns true must leave the finished signal to the event loop, which wait
// then runs for up to 15 seconds.
bool TestVoiceProgram::finish(ExternalFileRun& run, bool started)
{
    if (!started)
        return false;
    QSignalSpy spy(&run, &ExternalFileRun::finished);
    if (!spy.wait(15000))
        qFatal("the stand-in program did not end");
    return true;
}

// The pattern matches the name that the runs give their files, as recorderClosedWithoutSaving
// checks through the side file.
QStringList TestVoiceProgram::temporaryFiles() const
{
    return QDir(QDir::tempPath()).entryList({QStringLiteral("wav*")}, QDir::Files);
}

QString TestVoiceProgram::givenPath() const
{
    QFile f(m_dir.filePath(QStringLiteral("given")));
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// Three properties of the split: the path is the last argument, a quoted part with a space stays
// whole, and a blank command yields no list entries at all, so there is nothing to launch.
void TestVoiceProgram::commandLine()
{
    QCOMPARE(VoiceProgram::commandLine(QStringLiteral("audacity"), QStringLiteral("/t/w.wav")),
             (QStringList{QStringLiteral("audacity"), QStringLiteral("/t/w.wav")}));
    QCOMPARE(VoiceProgram::commandLine(QStringLiteral("sox -d \"a b\""), QStringLiteral("/t/w.wav")),
             (QStringList{QStringLiteral("sox"), QStringLiteral("-d"), QStringLiteral("a b"), QStringLiteral("/t/w.wav")}));
    // A file name is never a command line: shell characters stay plain text in one argument.
    QCOMPARE(VoiceProgram::commandLine(QStringLiteral("rec; rm -rf ~"), QStringLiteral("/t/w.wav")).first(),
             QStringLiteral("rec;"));
    QVERIFY(VoiceProgram::commandLine(QStringLiteral("  "), QStringLiteral("/t/w.wav")).isEmpty());
}

// The noted path proves that the program received a temporary wav file, and its absence afterwards
// proves the cleanup.
void TestVoiceProgram::recorderClosedWithoutSaving()
{
    const auto run = VoiceProgram::newRun();
    const QString prg = script(QStringLiteral("rec.sh"), "exit 0\n");
    QVERIFY(finish(*run, VoiceProgram::startRecording(*run, prg, startFile())));
    QCOMPARE(run->outcome(), Outcome::Unchanged);
    QCOMPARE(VoiceProgram::messageId(*run, Mode::Record), 0);
    const QString given = givenPath();
    // An empty path would pass the next check without proving anything, so the name is tested
    // first.
    QVERIFY(QFileInfo(given).fileName().startsWith(QStringLiteral("wav")));
    QVERIFY(!QFile::exists(given));
    QVERIFY(temporaryFiles().isEmpty());
}

void TestVoiceProgram::recorderSaves()
{
    const auto run = VoiceProgram::newRun();
    // The recorded file is not checked for a wave header.
    const QString prg = script(QStringLiteral("rec.sh"), "printf 'enregistrement' > \"$1\"\n");
    QVERIFY(finish(*run, VoiceProgram::startRecording(*run, prg, startFile())));
    QCOMPARE(run->outcome(), Outcome::Changed);
    // The 14 bytes come back as written, although they replace a valid 44-byte wave.
    QCOMPARE(run->result(), QByteArray("enregistrement"));
    QVERIFY(temporaryFiles().isEmpty());
}

// Here the program ends normally with its file gone. That is Failed, and in Record mode the
// message is 1080.
void TestVoiceProgram::recorderDeletesItsFile()
{
    const auto run = VoiceProgram::newRun();
    const QString prg = script(QStringLiteral("rec.sh"), "rm -f \"$1\"\n");
    QVERIFY(finish(*run, VoiceProgram::startRecording(*run, prg, startFile())));
    QCOMPARE(run->outcome(), Outcome::Failed);
    QCOMPARE(VoiceProgram::messageId(*run, Mode::Record), 1080);
}

// Truncating to 0 bytes is treated like closing without saving, although the size did change.
void TestVoiceProgram::recorderEmptiesItsFile()
{
    const auto run = VoiceProgram::newRun();
    const QString prg = script(QStringLiteral("rec.sh"), ": > \"$1\"\n");
    QVERIFY(finish(*run, VoiceProgram::startRecording(*run, prg, startFile())));
    QCOMPARE(run->outcome(), Outcome::Unchanged);
    QVERIFY(temporaryFiles().isEmpty());
}

// A null command fails before anything is launched; outcome and message can be read right after
// the start call, without finish.
void TestVoiceProgram::recorderNotSet()
{
    const auto run = VoiceProgram::newRun();
    QVERIFY(!VoiceProgram::startRecording(*run, QString(), startFile()));
    QCOMPARE(run->outcome(), Outcome::Failed);
    QCOMPARE(VoiceProgram::messageId(*run, Mode::Record), 1080);
}

// The starting file is valid here, so the failure comes from the program path alone. No copy may
// stay behind.
void TestVoiceProgram::recorderMissing()
{
    const auto run = VoiceProgram::newRun();
    QVERIFY(!VoiceProgram::startRecording(*run, m_dir.filePath(QStringLiteral("no-such-recorder")), startFile()));
    QCOMPARE(VoiceProgram::messageId(*run, Mode::Record), 1080);
    QVERIFY(temporaryFiles().isEmpty());
}

void TestVoiceProgram::startingFileMissing()
{
    const auto run = VoiceProgram::newRun();
    const QString prg = script(QStringLiteral("rec.sh"), "exit 0\n");
    QVERIFY(!VoiceProgram::startRecording(*run, prg, m_dir.filePath(QStringLiteral("missing.wav"))));
    QCOMPARE(VoiceProgram::messageId(*run, Mode::Record), 1080);
    // The script is runnable, so an empty side file shows that the run stopped before launching
    // it.
    QVERIFY(givenPath().isEmpty());
    QVERIFY(temporaryFiles().isEmpty());
}

void TestVoiceProgram::programInFolderWithSpaces()
{
    QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("Mes programmes")));
    // script writes into the subfolder, which mkpath must have made. The path stays unquoted when
    // it is passed on, so the run has to take it as one program name despite the space.
    const QString prg = script(QStringLiteral("Mes programmes/rec.sh"), "printf 'x' >> \"$1\"\n");
    const auto run = VoiceProgram::newRun();
    QVERIFY(finish(*run, VoiceProgram::startRecording(*run, prg, startFile())));
    QCOMPARE(run->outcome(), Outcome::Changed);
    // 45 bytes: the starting content followed by the appended one, so the program worked on a copy
    // of the starting file.
    QCOMPARE(run->result(), kStart + "x");
}

// The voice goes in as bytes and comes back through result, 44 + 3 = 47 of them. The temporary
// file between the two must be gone afterwards.
void TestVoiceProgram::editorChangesVoice()
{
    const auto run = VoiceProgram::newRun();
    const QString prg = script(QStringLiteral("edit.sh"), "printf 'fin' >> \"$1\"\n");
    QVERIFY(finish(*run, VoiceProgram::startEditing(*run, prg, kStart)));
    QCOMPARE(run->outcome(), Outcome::Changed);
    QCOMPARE(run->result(), kStart + "fin");
    QVERIFY(temporaryFiles().isEmpty());
}

// Same size, new write time: the editor saved, so the voice is read back.
void TestVoiceProgram::editorTouchesOnly()
{
    const auto run = VoiceProgram::newRun();
    // The new time is older than the file's own, so any difference in write time has to count, not
    // just a later one.
    const QString prg = script(QStringLiteral("edit.sh"), "touch -d '2001-01-01 00:00:00' \"$1\"\n");
    QVERIFY(finish(*run, VoiceProgram::startEditing(*run, prg, kStart)));
    QCOMPARE(run->outcome(), Outcome::Changed);
    QCOMPARE(run->result(), kStart);
}

// The outcome is Failed, yet the message is 0. In Record mode a missing program gives 1080, which
// is why messageId is told the mode.
void TestVoiceProgram::editorMissingSaysNothing()
{
    const auto run = VoiceProgram::newRun();
    QVERIFY(!VoiceProgram::startEditing(*run, m_dir.filePath(QStringLiteral("no-such-editor")), kStart));
    QCOMPARE(run->outcome(), Outcome::Failed);
    QCOMPARE(VoiceProgram::messageId(*run, Mode::Edit), 0);
    QVERIFY(temporaryFiles().isEmpty());
}

// Failed runs in Edit mode are told apart: a blank command gives text 1107, while a program that
// can't be found gives none.
void TestVoiceProgram::editorNotSet()
{
    const auto run = VoiceProgram::newRun();
    QVERIFY(!VoiceProgram::startEditing(*run, QStringLiteral(" "), kStart));
    QCOMPARE(VoiceProgram::messageId(*run, Mode::Edit), 1107);
}

// The moc output is included below because the Q_OBJECT class is defined in a .cpp file and its
// generated code needs that definition.
ZORVIK_TEST_GUILESS_MAIN(TestVoiceProgram)
#include "tst_voiceprogram.moc"
