// zorvik-cli never reports a save done when it is not, and never overwrites what another program
// wrote meanwhile: on a disk that fills up (the child's file size limit) a command fails with
// the old file intact; a contact file changed between the command's read and its save is refused
// with the status Refused (3), the other program's file intact.

#include "CliRunner.h"
#include "TestFiles.h"

#include "data/ContactFile.h"
#include "images/CImage.h"

#include "../../core/images/image_test_helper.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include "TestMain.h"

namespace {

ContactDocument withContacts(const QStringList& names)
{
    ContactDocument document;
    for (const QString& name : names) {
        CAbonne c;
        c.name = name;
        CAdresse mail;
        mail.type = CAdresse::Email;
        mail.text = name + QStringLiteral("@exemple.fr");
        c.addresses.append(mail);
        document.insertContact(c);
    }
    return document;
}

QProcessEnvironment quietEnvironment(const QString& home)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
    return env;
}

// Runs zorvik-cli with every write past `limit` bytes of any file refused, as on a full disk.
CliRun runOnFullDisk(const QStringList& args, rlim_t limit, const QProcessEnvironment& env)
{
    QProcess process;
    process.setProcessEnvironment(env);
    process.setChildProcessModifier([limit] {
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit l{};
        ::getrlimit(RLIMIT_FSIZE, &l);
        l.rlim_cur = limit;
        ::setrlimit(RLIMIT_FSIZE, &l);
    });
    process.start(QStringLiteral(ZORVIK_CLI_PATH), args);
    CliRun run;
    if (!process.waitForStarted(60000) || !process.waitForFinished(120000))
        return run;
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

} // namespace

class TestCliSaves : public QObject
{
    Q_OBJECT

private slots:
    void fullDisk_data();
    void fullDisk();
    void fileChangedDuringTheCommand();
    void twoRunsTakeTurns();
};

void TestCliSaves::fullDisk_data()
{
    QTest::addColumn<QString>("name");     // of the file written, with the extension the command gives it
    QTest::addColumn<QStringList>("args"); // "%out" stands for the file written, "%zka" for a contact file
    QTest::newRow("envelopes standard") << QStringLiteral("sortie.zke") << QStringList{QStringLiteral("envelopes"), QStringLiteral("standard"),
                                                       QStringLiteral("%out")};
    QTest::newRow("export-ldif") << QStringLiteral("sortie.ldif") << QStringList{QStringLiteral("export-ldif"), QStringLiteral("%zka"),
                                                QStringLiteral("%out")};
    QTest::newRow("export-text") << QStringLiteral("sortie.csv") << QStringList{QStringLiteral("export-text"), QStringLiteral("%zka"),
                                                QStringLiteral("%out"), QStringLiteral("--csv"),
                                                QStringLiteral("--fields"), QStringLiteral("name,firstname")};
    QTest::newRow("image convert") << QStringLiteral("sortie.png") << QStringList{QStringLiteral("image"), QStringLiteral("convert"),
                                                  QStringLiteral("%bmp"), QStringLiteral("%out"),
                                                  QStringLiteral("--format"), QStringLiteral("8")};
}

void TestCliSaves::fullDisk()
{
    QFETCH(QString, name);
    QFETCH(QStringList, args);
    QTemporaryDir dir;
    const QProcessEnvironment env = quietEnvironment(dir.path());
    QStringList names;
    for (int i = 0; i < 400; ++i)
        names.append(QStringLiteral("Nom%1").arg(i, 4, 10, QLatin1Char('0')));
    const QString zka = dir.filePath(QStringLiteral("carnet.zka"));
    QCOMPARE(ContactFile::save(zka, withContacts(names)), ContactFile::Result::Ok);
    const QString bmp = dir.filePath(QStringLiteral("photo.bmp"));
    QVERIFY(TestImages::make(200, 200, 24).SaveFile(bmp, 0));
    const QString out = dir.filePath(name);
    for (QString& arg : args)
        arg.replace(QStringLiteral("%out"), out).replace(QStringLiteral("%zka"), zka).replace(QStringLiteral("%bmp"), bmp);

    // With room, the command writes more than the limit below.
    const CliRun roomy = runCli(args, env);
    QVERIFY2(roomy.exitCode == 0, qPrintable(roomy.err));
    QVERIFY2(QFileInfo(out).size() > 1024, qPrintable(QString::number(QFileInfo(out).size())));

    const QByteArray old = QByteArray("ancien fichier ") + QByteArray(1500, 'o');
    TestFiles::write(out, old);
    const CliRun full = runOnFullDisk(args, 1024, env);
    QVERIFY2(full.exitCode != 0 && full.exitCode != -1, qPrintable(full.out + full.err));
    QCOMPARE(TestFiles::read(out), old);
}

// The vCard is a named pipe: the command has read the contact file and waits on the pipe while
// another program, one that knows nothing of the lock, writes the file over; then the card comes
// and the command saves.
void TestCliSaves::fileChangedDuringTheCommand()
{
    QTemporaryDir dir;
    const QProcessEnvironment env = quietEnvironment(dir.path());
    const QString zka = dir.filePath(QStringLiteral("carnet.zka"));
    QCOMPARE(ContactFile::save(zka, withContacts({QStringLiteral("Dupont")})), ContactFile::Result::Ok);
    const QString pipe = dir.filePath(QStringLiteral("carte.vcf"));
    QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);

    QProcess cli;
    cli.setProcessEnvironment(env);
    cli.start(QStringLiteral(ZORVIK_CLI_PATH), {QStringLiteral("import-vcard"), zka, pipe});
    QVERIFY(cli.waitForStarted(60000));
    // Opening the pipe for writing waits for the command to open it for reading, which it does
    // after reading the contact file.
    QFile writer(pipe);
    QVERIFY(writer.open(QIODevice::WriteOnly));
    const QString other = dir.filePath(QStringLiteral("autre.zka"));
    QCOMPARE(ContactFile::save(other, withContacts({QStringLiteral("Dupont"), QStringLiteral("Ajouté")})),
             ContactFile::Result::Ok);
    const QByteArray theirs = TestFiles::read(other);
    TestFiles::write(zka, theirs);
    writer.write("BEGIN:VCARD\r\nVERSION:2.1\r\nN:Carte;Nouvelle\r\nEND:VCARD\r\n");
    writer.close();
    QVERIFY(cli.waitForFinished(120000));
    const QString err = QString::fromUtf8(cli.readAllStandardError());
    QCOMPARE(cli.exitCode(), 3);
    QVERIFY2(err.contains(QStringLiteral("modifié sur disque")), qPrintable(err));
    QCOMPARE(TestFiles::read(zka), theirs);
}

// Two runs that change one file take turns: the second waits for the first to save and then
// reads what it saved, so both changes are kept.
void TestCliSaves::twoRunsTakeTurns()
{
    QTemporaryDir dir;
    const QProcessEnvironment env = quietEnvironment(dir.path());
    const QString zka = dir.filePath(QStringLiteral("carnet.zka"));
    QCOMPARE(ContactFile::save(zka, withContacts({QStringLiteral("Dupont")})), ContactFile::Result::Ok);
    const QString pipe = dir.filePath(QStringLiteral("carte.vcf"));
    QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);

    QProcess first;
    first.setProcessEnvironment(env);
    first.start(QStringLiteral(ZORVIK_CLI_PATH), {QStringLiteral("import-vcard"), zka, pipe});
    QVERIFY(first.waitForStarted(60000));
    QFile writer(pipe);
    QVERIFY(writer.open(QIODevice::WriteOnly)); // the first run holds the lock and has read the file
    QProcess second;
    second.setProcessEnvironment(env);
    second.start(QStringLiteral(ZORVIK_CLI_PATH), {QStringLiteral("lists"), zka, QStringLiteral("--create"),
                                                   QStringLiteral("Amis")});
    QVERIFY(second.waitForStarted(60000));
    writer.write("BEGIN:VCARD\r\nVERSION:2.1\r\nN:Carte;Nouvelle\r\nEND:VCARD\r\n");
    writer.close();
    QVERIFY(first.waitForFinished(120000));
    QVERIFY(second.waitForFinished(120000));
    QCOMPARE(first.exitCode(), 0);
    QVERIFY2(second.exitCode() == 0, second.readAllStandardError().constData());

    ContactDocument document;
    QCOMPARE(ContactFile::load(zka, document), ContactFile::Result::Ok);
    QCOMPARE(document.contacts.size(), 2);
    QVERIFY(document.findList(QStringLiteral("Amis")) >= 0);
}

ZORVIK_TEST_GUILESS_MAIN(TestCliSaves)
#include "tst_cli_saves.moc"
