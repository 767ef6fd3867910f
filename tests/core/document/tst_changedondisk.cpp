// A save never overwrites what another program wrote to the file since it was read, nor follows
// a symbolic link put in the file's place: the window is asked (reload, save as, overwrite,
// cancel), and whatever the answer nothing is lost that the user did not choose to drop.

#include "FakePrompts_helper.h"

#include "data/ContactFile.h"
#include "data/ContactFileLock.h"
#include "data/FileStamp.h"
#include "document/DocumentSession.h"

#include "../../common/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <cstdio>

#include <functional>
#include <fcntl.h>
#include <sys/stat.h>

namespace {

using Changed = DocumentPrompts::ChangedAnswer;
using Outcome = DocumentSession::Outcome;

ContactDocument withContacts(const QStringList& names)
{
    ContactDocument document;
    for (const QString& name : names) {
        CAbonne c;
        c.name = name;
        document.insertContact(c);
    }
    return document;
}

QStringList namesOf(const ContactDocument& document)
{
    QStringList names;
    for (const CAbonne& c : document.contacts)
        names.append(c.name);
    return names;
}

// What another program does to the file between the load and the save.
using Change = std::function<void(const QString& path, const QString& folder)>;

} // namespace

class TestChangedOnDisk : public QObject
{
    Q_OBJECT

private slots:
    void changesAreSeen_data();
    void changesAreSeen();
    void answers_data();
    void answers();
    void unchangedFileSavesWithoutAsking();
    void removedFileIsWrittenAgain();
    void overwriteReplacesALinkNotItsTarget();
    void linkOpenedAsALinkStaysOne();
    void coreRefusesAndStampsAfterSaving();
    void saveWaitsForAnotherProgramsLock();
    void lockIsSharedWithinTheProcess();
    void fileTheReaderWouldRefuse_data();
    void fileTheReaderWouldRefuse();
};

void TestChangedOnDisk::changesAreSeen_data()
{
    QTest::addColumn<Change>("change");

    QTest::newRow("another save renamed over it") << Change([](const QString& path, const QString&) {
        QCOMPARE(ContactFile::save(path, withContacts({QStringLiteral("Ajouté")})), ContactFile::Result::Ok);
    });
    QTest::newRow("appended to in place") << Change([](const QString& path, const QString&) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::Append));
        f.write("x");
    });
    // Same size and the modification time put back, as a careful tool would: only the status
    // change time, which no program can set, shows it.
    QTest::newRow("same size, time restored") << Change([](const QString& path, const QString&) {
        struct stat before{};
        QCOMPARE(::stat(QFile::encodeName(path).constData(), &before), 0);
        QByteArray bytes = TestFiles::read(path);
        bytes[bytes.size() - 1] = char(bytes[bytes.size() - 1] ^ 1);
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadWrite));
        f.write(bytes);
        f.close();
        const struct timespec times[2] = {before.st_atim, before.st_mtim};
        QCOMPARE(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
    });
    QTest::newRow("a link put in its place") << Change([](const QString& path, const QString& folder) {
        const QString victim = TestFiles::write(folder + QStringLiteral("/victime.txt"), "à ne pas écraser");
        QVERIFY(QFile::remove(path));
        QVERIFY(QFile::link(victim, path));
    });
}

// The window is asked; cancelling leaves the file as the other program left it and the document
// still modified.
void TestChangedOnDisk::changesAreSeen()
{
    QFETCH(Change, change);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("carnet.zka"));
    QCOMPARE(ContactFile::save(path, withContacts({QStringLiteral("Dupont")})), ContactFile::Result::Ok);

    FakePrompts prompts;
    DocumentSession session(prompts, nullptr);
    QCOMPARE(session.openFile(path, false), Outcome::Done);
    session.document().insertContact(withContacts({QStringLiteral("Martin")}).contacts.first());
    session.setModified(true);

    change(path, dir.path());
    const QByteArray theirs = TestFiles::read(path);
    const QFileInfo theirsInfo(path);

    QCOMPARE(session.save(), Outcome::Cancelled);
    QCOMPARE(prompts.changedPaths, QStringList{QFileInfo(path).absoluteFilePath()});
    QVERIFY(session.isModified());
    QCOMPARE(TestFiles::read(path), theirs);
    QCOMPARE(QFileInfo(path).isSymLink(), theirsInfo.isSymLink());
    if (theirsInfo.isSymLink())
        QCOMPARE(TestFiles::read(dir.filePath(QStringLiteral("victime.txt"))), QByteArray("à ne pas écraser"));
    QVERIFY(prompts.messages.isEmpty());
}

void TestChangedOnDisk::answers_data()
{
    QTest::addColumn<Changed>("answer");
    QTest::addColumn<Outcome>("outcome");
    QTest::addColumn<QStringList>("onDisk");     // names in the opened file afterwards
    QTest::addColumn<QStringList>("inDocument"); // names in the document afterwards
    QTest::addColumn<bool>("modified");

    const QStringList theirs{QStringLiteral("Ajouté"), QStringLiteral("Dupont")};
    const QStringList ours{QStringLiteral("Dupont"), QStringLiteral("Martin")};
    QTest::newRow("reload") << Changed::Reload << Outcome::Reloaded << theirs << theirs << false;
    QTest::newRow("save as") << Changed::SaveAs << Outcome::Done << theirs << ours << false;
    QTest::newRow("overwrite") << Changed::Overwrite << Outcome::Done << ours << ours << false;
    QTest::newRow("cancel") << Changed::Cancel << Outcome::Cancelled << theirs << ours << true;
}

void TestChangedOnDisk::answers()
{
    QFETCH(Changed, answer);
    QFETCH(Outcome, outcome);
    QFETCH(QStringList, onDisk);
    QFETCH(QStringList, inDocument);
    QFETCH(bool, modified);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("carnet.zka"));
    const QString other = dir.filePath(QStringLiteral("copie.zka"));
    QCOMPARE(ContactFile::save(path, withContacts({QStringLiteral("Dupont")})), ContactFile::Result::Ok);

    FakePrompts prompts;
    prompts.changedAnswers = {answer};
    prompts.savePaths = {other};
    DocumentSession session(prompts, nullptr);
    QCOMPARE(session.openFile(path, false), Outcome::Done);
    session.document().insertContact(withContacts({QStringLiteral("Martin")}).contacts.first());
    session.setModified(true);

    // Another program adds a contact meanwhile.
    QCOMPARE(ContactFile::save(path, withContacts({QStringLiteral("Dupont"), QStringLiteral("Ajouté")})),
             ContactFile::Result::Ok);

    QCOMPARE(session.save(), outcome);
    ContactDocument read;
    QCOMPARE(ContactFile::load(path, read), ContactFile::Result::Ok);
    QCOMPARE(namesOf(read), onDisk);
    QCOMPARE(namesOf(session.document()), inDocument);
    QCOMPARE(session.isModified(), modified);
    if (answer == Changed::SaveAs) {
        QCOMPARE(session.document().path, other);
        ContactDocument copy;
        QCOMPARE(ContactFile::load(other, copy), ContactFile::Result::Ok);
        QCOMPARE(namesOf(copy), inDocument);
    }
    // Whatever was chosen, the next save has nothing new to ask about.
    if (!modified) {
        session.setModified(true);
        QCOMPARE(session.save(), Outcome::Done);
        QCOMPARE(prompts.changedPaths.size(), 1);
    }
}

void TestChangedOnDisk::unchangedFileSavesWithoutAsking()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("carnet.zka"));
    QCOMPARE(ContactFile::save(path, withContacts({QStringLiteral("Dupont")})), ContactFile::Result::Ok);
    FakePrompts prompts;
    DocumentSession session(prompts, nullptr);
    QCOMPARE(session.openFile(path, false), Outcome::Done);
    for (int i = 0; i < 3; ++i) {
        session.setModified(true);
        QCOMPARE(session.save(), Outcome::Done);
    }
    QVERIFY(prompts.changedPaths.isEmpty());
    QVERIFY(prompts.messages.isEmpty());
}

void TestChangedOnDisk::removedFileIsWrittenAgain()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("carnet.zka"));
    QCOMPARE(ContactFile::save(path, withContacts({QStringLiteral("Dupont")})), ContactFile::Result::Ok);
    FakePrompts prompts;
    DocumentSession session(prompts, nullptr);
    QCOMPARE(session.openFile(path, false), Outcome::Done);
    QVERIFY(QFile::remove(path));
    session.setModified(true);
    QCOMPARE(session.save(), Outcome::Done);
    QVERIFY(prompts.changedPaths.isEmpty());
    QVERIFY(QFile::exists(path));
}

// The user chose to overwrite: the link goes, the file takes its place, the link's target is
// never written.
void TestChangedOnDisk::overwriteReplacesALinkNotItsTarget()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("carnet.zka"));
    const QString victim = TestFiles::write(dir.filePath(QStringLiteral("victime.txt")), "à ne pas écraser");
    QCOMPARE(ContactFile::save(path, withContacts({QStringLiteral("Dupont")})), ContactFile::Result::Ok);
    FakePrompts prompts;
    prompts.changedAnswers = {Changed::Overwrite};
    DocumentSession session(prompts, nullptr);
    QCOMPARE(session.openFile(path, false), Outcome::Done);
    QVERIFY(QFile::remove(path));
    QVERIFY(QFile::link(victim, path));
    session.setModified(true);
    QCOMPARE(session.save(), Outcome::Done);
    QCOMPARE(TestFiles::read(victim), QByteArray("à ne pas écraser"));
    QVERIFY(!QFileInfo(path).isSymLink());
    ContactDocument read;
    QCOMPARE(ContactFile::load(path, read), ContactFile::Result::Ok);
    QCOMPARE(namesOf(read), QStringList{QStringLiteral("Dupont")});
}

// A file opened through a link the user made is saved through it, as before.
void TestChangedOnDisk::linkOpenedAsALinkStaysOne()
{
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("vrai.zka"));
    const QString link = dir.filePath(QStringLiteral("raccourci.zka"));
    QCOMPARE(ContactFile::save(target, withContacts({QStringLiteral("Dupont")})), ContactFile::Result::Ok);
    QVERIFY(QFile::link(target, link));
    FakePrompts prompts;
    DocumentSession session(prompts, nullptr);
    QCOMPARE(session.openFile(link, false), Outcome::Done);
    session.document().insertContact(withContacts({QStringLiteral("Martin")}).contacts.first());
    session.setModified(true);
    QCOMPARE(session.save(), Outcome::Done);
    QVERIFY(prompts.changedPaths.isEmpty());
    QVERIFY(QFileInfo(link).isSymLink());
    ContactDocument read;
    QCOMPARE(ContactFile::load(target, read), ContactFile::Result::Ok);
    QCOMPARE(read.contacts.size(), 2);
}

// What the command line and the sync rely on: a refusal, the other program's file intact, and a
// stamp handed back that the next save checks against.
void TestChangedOnDisk::coreRefusesAndStampsAfterSaving()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("carnet.zka"));
    QCOMPARE(ContactFile::save(path, withContacts({QStringLiteral("Dupont")})), ContactFile::Result::Ok);
    ContactDocument first;
    ContactDocument second;
    QCOMPARE(ContactFile::load(path, first), ContactFile::Result::Ok);
    QCOMPARE(ContactFile::load(path, second), ContactFile::Result::Ok);

    first.insertContact(withContacts({QStringLiteral("Import")}).contacts.first());
    QCOMPARE(ContactFile::save(path, first, &first.stamp), ContactFile::Result::Ok);
    const QByteArray afterFirst = TestFiles::read(path);

    second.insertContact(withContacts({QStringLiteral("Synchro")}).contacts.first());
    QCOMPARE(ContactFile::save(path, second), ContactFile::Result::ChangedOnDisk);
    QCOMPARE(TestFiles::read(path), afterFirst);
    QCOMPARE(ContactFile::messageId(ContactFile::Result::ChangedOnDisk), 21645);

    // The first writer's stamp follows its own save.
    first.insertContact(withContacts({QStringLiteral("Encore")}).contacts.first());
    QCOMPARE(ContactFile::save(path, first, &first.stamp), ContactFile::Result::Ok);
    // Saved elsewhere, the stamp of another file checks nothing.
    QCOMPARE(ContactFile::save(dir.filePath(QStringLiteral("autre.zka")), second), ContactFile::Result::Ok);
}

// Another program (this test run again as a child) holds the lock; a save waits for it, then
// goes on.
void TestChangedOnDisk::saveWaitsForAnotherProgramsLock()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("carnet.zka"));
    const QString lockPath = ContactFileLock::lockPathFor(path);
    QCOMPARE(lockPath, dir.filePath(QStringLiteral(".carnet.zka.lock")));

    QProcess holder;
    holder.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--hold-lock"), path});
    QVERIFY(holder.waitForStarted());
    QByteArray said;
    QTRY_VERIFY_WITH_TIMEOUT((said += holder.readAllStandardOutput()).contains("locked")
                                 || holder.state() == QProcess::NotRunning,
                             30000);
    QVERIFY2(holder.state() == QProcess::Running, said.constData());

    ContactFileLock probe(path);
    QCOMPARE(probe.acquire(0), ContactFileLock::Status::Busy);
    QCOMPARE(ContactFile::save(path, withContacts({QStringLiteral("Dupont")})), ContactFile::Result::Ok);
    // The save could only pass once the holder had let go.
    QVERIFY(holder.waitForFinished(30000));
    QCOMPARE(holder.exitCode(), 0);
    QVERIFY(!QFile::exists(lockPath));
}

void TestChangedOnDisk::lockIsSharedWithinTheProcess()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("carnet.zka"));
    ContactFileLock command(path);
    QCOMPARE(command.acquire(0), ContactFileLock::Status::Locked);
    // A save under a command's own lock does not wait for itself.
    QCOMPARE(ContactFile::save(path, withContacts({QStringLiteral("Dupont")})), ContactFile::Result::Ok);
    QVERIFY(QFile::exists(ContactFileLock::lockPathFor(path)));
    command.release();
    QVERIFY(!QFile::exists(ContactFileLock::lockPathFor(path)));
}

// A document whose file would pass what the reader takes is not saved: the user is told, the file
// on disk stays as it was, the document stays modified. One voice shared by every contact keeps
// the document itself small. Voices alone over the limit are refused before the file is put
// together; voices just under it with long notes only once it is (the bytes of the save take
// the gigabyte, for a moment).
void TestChangedOnDisk::fileTheReaderWouldRefuse_data()
{
    QTest::addColumn<bool>("voices");
    QTest::newRow("voices") << true;
    QTest::newRow("voices and notes") << false;
}

void TestChangedOnDisk::fileTheReaderWouldRefuse()
{
    QFETCH(bool, voices);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("carnet.zka"));
    QCOMPARE(ContactFile::save(path, withContacts({QStringLiteral("Dupont")})), ContactFile::Result::Ok);
    const QByteArray before = TestFiles::read(path);

    FakePrompts prompts;
    DocumentSession session(prompts, nullptr);
    QCOMPARE(session.openFile(path, false), Outcome::Done);
    const QByteArray voice(8 * 1024 * 1024, 'v');
    const QString notes(8 * 1024 * 1024, u'n');
    const qsizetype underLimit = ContactFile::MaxFileSize / voice.size() - 1;
    for (qsizetype i = 0; i < underLimit + (voices ? 2 : 0); ++i) {
        CAbonne c;
        c.name = QStringLiteral("Voix %1").arg(i);
        c.voice = voice;
        session.document().contacts.append(c);
    }
    for (int i = 0; !voices && i < 2; ++i) {
        CAbonne c;
        c.name = QStringLiteral("Notes %1").arg(i);
        c.notes = notes;
        session.document().contacts.append(c);
    }
    session.setModified(true);
    QCOMPARE(session.save(), Outcome::Failed);
    QCOMPARE(prompts.messageIds(), QList<int>{21640});
    QVERIFY(session.isModified());
    QCOMPARE(TestFiles::read(path), before);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("carnet.zka")});
    QCOMPARE(ContactFile::messageId(ContactFile::Result::TooLarge), 21640);
}

int main(int argc, char** argv)
{
    // The other program of saveWaitsForAnotherProgramsLock: holds the lock for two seconds.
    if (argc == 3 && qstrcmp(argv[1], "--hold-lock") == 0) {
        QCoreApplication app(argc, argv);
        ContactFileLock lock(QString::fromLocal8Bit(argv[2]));
        if (lock.acquire(10000) != ContactFileLock::Status::Locked)
            return 1;
        std::fputs("locked\n", stdout);
        std::fflush(stdout);
        QThread::sleep(2);
        return 0;
    }
    QCoreApplication app(argc, argv);
    TestChangedOnDisk test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_changedondisk.moc"
