/*
 * Holds the command line to one table of exit statuses, whichever command is run. initTestCase()
 * builds the input files and fake mail programs once, init() renews the file that commands may
 * change, and each row of exitStatus_data() pairs an argument list with its expected status.
 * exitStatus() runs the row and also checks that errors are reported and that a failed or refused
 * command left that file as it was. A new command or failure case is normally just a new row,
 * using the shared inputs.
 */
#include "CliRunner.h"
#include "TestFiles.h"

#include "data/ContactFile.h"
#include "data/Limits.h"

#include "ContactBuilder.h"
#include "TestMain.h"
#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The exit statuses scripts rely on, whatever the command.
enum Status
{
    // These numbers are what the processes return, and helpListsEveryStatus() looks for each of
    // them in the help text, so a changed value has to change in the program and its help as well.
    Success = 0,
    Failure = 1,
    Usage = 2,
    Refused = 3,
    // Part of the work was done, so the target file may rightly have changed; exitStatus() does
    // not compare it for this status.
    Incomplete = 4,
    // This is an answer, not an error: exitStatus() does not ask for a message on the error
    // stream, just as with Success.
    SomethingDue = 5
};

} // namespace

// Each command family with a bad argument, a file it cannot read, a good run and, where the
// command has them, its partial and yes/no answers: the same status for the same kind of outcome.
class TestCliExitCodes : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    QString path(const QString& name) const { return m_dir.filePath(name); }
    // The folder macro is joined to the slash at compile time, so it has to be a string literal.
    static QString data(const QString& name) { return QStringLiteral(ZORVIK_SOURCE_DATA_DIR "/") + name; }

    CliRun run(const QStringList& args) const
    {
        // The user's settings stay out of the way: the store lives in the temporary folder.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("ZORVIK_DATA_DIR"), QStringLiteral(ZORVIK_SOURCE_DATA_DIR));
        // Both variables are set because settings are looked up in XDG_CONFIG_HOME when it is
        // defined and in .config under HOME otherwise; with only one replaced, the user's own
        // environment could still decide.
        env.insert(QStringLiteral("HOME"), path(QStringLiteral("home")));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), path(QStringLiteral("home/.config")));
        return runCli(args, env);
    }

    // Writes an executable shell script into the temporary folder. A QVERIFY that fails in here
    // leaves this helper only: the test is marked as failed, but initTestCase() goes on to its
    // next line.
    void writeScript(const QString& name, const QByteArray& body)
    {
        QFile script(path(name));
        QVERIFY(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\n" + body);
        // The file is closed before anyone runs it, since the text must be flushed and a script
        // still open for writing may not be executable.
        script.close();
        QVERIFY(script.setPermissions(script.permissions() | QFileDevice::ExeOwner));
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("home/.config")));
        ContactDocument document;
        // Amis is the one list of this file; the rows that must fail on a list name ask for
        // Inconnue.
        document.lists = {CListe{QStringLiteral("Amis"), 1}};
        CAbonne dupont = ContactBuilder(QStringLiteral("Dupont"), QStringLiteral("Jean"))
                             .email(QStringLiteral("jean@exemple.fr"))
                             .postal(QStringLiteral("12 rue des Lilas\r\n75001 PARIS"));
        CDateNaissance birthday;
        // The arguments are day, month and year, so this is 3 January. With five days of notice
        // the reminder starts on 29 December: 2026-12-27 is seven days ahead and gives nothing
        // due, 2026-12-30 is four days ahead and gives something due.
        birthday.date = Dates::make(3, 1, 1980);
        birthday.warnFlag = 1;
        birthday.daysBefore = 5;
        dupont.dates = {birthday};
        document.insertContact(dupont);
        // A second contact with an e-mail address is needed for the mailing rows, where one
        // message out of two must be able to fail.
        document.insertContact(ContactBuilder(QStringLiteral("Martin"), QStringLiteral("Anne"))
                                   .email(QStringLiteral("anne@exemple.fr"))
                                   .postal(QStringLiteral("12 rue des Lilas\r\n75001 PARIS")));
        QCOMPARE(ContactFile::save(path(QStringLiteral("good.zka")), document), ContactFile::Result::Ok);
        TestFiles::write(path(QStringLiteral("garbage.zka")), "not a contact file at all");
        // Together with the two contacts of another file, one contact too many.
        ContactDocument big;
        // The total is MaxContacts - 1 here plus the two of into.zka, which makes MaxContacts + 1,
        // the smallest overflow.
        for (int i = 0; i < Limits::MaxContacts - 1; ++i) {
            CAbonne c;
            // Padding to five digits, as in Nom00000 and Nom00001, makes the text order the same
            // as the numeric order, so the contacts can be appended directly and still be in order
            // of name.
            c.name = QStringLiteral("Nom%1").arg(i, 5, 10, QLatin1Char('0'));
            big.contacts.append(c);
        }
        QCOMPARE(ContactFile::save(path(QStringLiteral("big.zka")), big), ContactFile::Result::Ok);
        // Commands given this file through --settings find no value set in it, so a row's result
        // comes from its own arguments and the defaults.
        TestFiles::write(path(QStringLiteral("empty.ini")), {});
        TestFiles::write(
            path(QStringLiteral("card.vcf")),
            "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Carte;Claire;;;\r\nFN:Claire Carte\r\nEND:VCARD\r\n");
        // The two tab-separated columns match the name,firstname fields given by the import-text
        // row that reads this file.
        TestFiles::write(path(QStringLiteral("names.txt")), "Texte\tTom\r\n");
        QImage picture(4, 3, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        QVERIFY(picture.save(path(QStringLiteral("picture.bmp")), "BMP"));
        // Mail systems: one that takes everything, one that refuses everything, one that takes
        // the first message only.
        writeScript(QStringLiteral("sendmail-ok"), "cat > /dev/null\n");
        writeScript(QStringLiteral("sendmail-down"), "cat > /dev/null\nexit 75\n");
        // The first call finds no marker, creates one named after the script itself and succeeds;
        // later calls see the marker and exit with 75. init() deletes sendmail-once.sent so that
        // each row starts with a first call again.
        writeScript(QStringLiteral("sendmail-once"),
                    "cat > /dev/null\n[ -e \"$0.sent\" ] && exit 75\ntouch \"$0.sent\"\n");
    }

    // Commands that change a file get a fresh copy of it.
    void init()
    {
        // QFile::copy() does not overwrite an existing file, so the old copy goes first. The
        // result of remove() is ignored because nothing is there to delete on the first run.
        QFile::remove(path(QStringLiteral("into.zka")));
        QVERIFY(QFile::copy(path(QStringLiteral("good.zka")), path(QStringLiteral("into.zka"))));
        QFile::remove(path(QStringLiteral("sendmail-once.sent")));
    }

    void exitStatus_data()
    {
        QTest::addColumn<QStringList>("args");
        // The column type is int, and Qt Test requires the streamed value to have exactly the type
        // of its column, hence the int(...) around each status below.
        QTest::addColumn<int>("status");

        const QString good = path(QStringLiteral("good.zka"));
        const QString into = path(QStringLiteral("into.zka"));
        const QString garbage = path(QStringLiteral("garbage.zka"));
        // No step creates this file; it stands for an input that does not exist, as opposed to
        // garbage.zka, which exists but cannot be understood.
        const QString absent = path(QStringLiteral("absent.zka"));
        const QString ini = path(QStringLiteral("empty.ini"));
        const QString out = path(QStringLiteral("out"));
        const QString formats = data(QStringLiteral("Enveloppes.zke"));

        QTest::newRow("no command") << QStringList{} << int(Usage);
        QTest::newRow("unknown command") << QStringList{"frobnicate"} << int(Usage);
        QTest::newRow("help") << QStringList{"--help"} << int(Success);

        QTest::newRow("info: good") << QStringList{"info", good} << int(Success);
        QTest::newRow("info: no file named") << QStringList{"info"} << int(Usage);
        QTest::newRow("info: unknown option") << QStringList{"info", good, "--frobnicate"} << int(Usage);
        QTest::newRow("info: absent") << QStringList{"info", absent} << int(Failure);
        QTest::newRow("dump: damaged") << QStringList{"dump", garbage} << int(Failure);
        // The folder no/folder does not exist, so the source is read without trouble and the
        // failure comes from writing the result.
        QTest::newRow("convert: cannot write")
            << QStringList{"convert", good, path("no/folder/x.zka")} << int(Failure);

        QTest::newRow("reminders: nothing due")
            << QStringList{"reminders", good, "--today", "2026-12-27"} << int(Success);
        QTest::newRow("reminders: something due")
            << QStringList{"reminders", good, "--today", "2026-12-30"} << int(SomethingDue);
        QTest::newRow("reminders: bad date")
            << QStringList{"reminders", good, "--today", "30/12/2026"} << int(Usage);
        QTest::newRow("reminders: unreadable")
            << QStringList{"reminders", garbage, "--today", "2026-12-30"} << int(Failure);
        // good.zka has a reminder due on this date, yet the expected status is Incomplete: an
        // unreadable file takes precedence over SomethingDue, so that a script does not take a
        // partial answer for a full one.
        QTest::newRow("reminders: one of two unreadable")
            << QStringList{"reminders", good, absent, "--today", "2026-12-30"} << int(Incomplete);
        QTest::newRow("include: good") << QStringList{"include", into, good} << int(Success);
        QTest::newRow("include: missing argument") << QStringList{"include", into} << int(Usage);
        QTest::newRow("include: unknown list")
            << QStringList{"include", into, good, "--list", "Inconnue"} << int(Usage);
        // Both files are readable and the arguments are correct; only the total exceeds the limit,
        // which is why this is Refused and not Failure or Usage.
        QTest::newRow("include: too many contacts")
            << QStringList{"include", into, path("big.zka")} << int(Refused);
        QTest::newRow("include: unreadable") << QStringList{"include", into, garbage} << int(Failure);
        QTest::newRow("import-v10: absent")
            << QStringList{"import-v10", into, path("absent.dat")} << int(Failure);

        QTest::newRow("duplicates: good")
            << QStringList{"duplicates", good, "--settings", ini} << int(Success);
        QTest::newRow("duplicates: unknown country")
            << QStringList{"duplicates", good, "--settings", ini, "--country", "Atlantide"} << int(Usage);
        QTest::newRow("duplicates: unreadable")
            << QStringList{"duplicates", garbage, "--settings", ini} << int(Failure);

        QTest::newRow("export-ldif: good") << QStringList{"export-ldif", good, out} << int(Success);
        QTest::newRow("export-ldif: missing argument") << QStringList{"export-ldif", good} << int(Usage);
        QTest::newRow("export-ldif: unreadable") << QStringList{"export-ldif", garbage, out} << int(Failure);
        QTest::newRow("export-vcard: bad option value")
            << QStringList{"export-vcard", good, out, "--one-file", "--phones", "9"} << int(Usage);
        QTest::newRow("import-vcard: good")
            << QStringList{"import-vcard", into, path("card.vcf")} << int(Success);
        // When the only card file cannot be read, nothing was imported and the status is Failure.
        // The next row adds a readable card, and the same absent file then gives Incomplete.
        QTest::newRow("import-vcard: no card read")
            << QStringList{"import-vcard", into, path("absent.vcf")} << int(Failure);
        QTest::newRow("import-vcard: one of two read")
            << QStringList{"import-vcard", into, path("card.vcf"), path("absent.vcf")} << int(Incomplete);
        QTest::newRow("import-text: good")
            << QStringList{"import-text", into, path("names.txt"), "--fields", "name,firstname"}
            << int(Success);
        QTest::newRow("import-text: unreadable")
            << QStringList{"import-text", into, path("absent.txt"), "--fields", "name,firstname"}
            << int(Failure);
        QTest::newRow("export-text: no fields") << QStringList{"export-text", good, out} << int(Usage);
        QTest::newRow("export-text: stray argument")
            << QStringList{"export-text", good, out, "--fields", "name", "stray-argument"} << int(Usage);
        QTest::newRow("import-vcard: unknown list")
            << QStringList{"import-vcard", into, path("card.vcf"), "--list", "Inconnue"} << int(Usage);
        // The lambda is called on the spot to build the arguments. into.zka already has one list,
        // so 63 creations would fill the 64 places and the 64th would be one too many. Asking for
        // 65 passes the limit, and exitStatus() then requires that none of the earlier lists was
        // saved.
        QTest::newRow("lists: limit of 64 lists")
            << [&into] {
                   QStringList args{"lists", into};
                   for (int i = 0; i < 65; ++i)
                       args << "--create" << QStringLiteral("Liste %1").arg(i);
                   return args;
               }()
            << int(Refused);
        QTest::newRow("import-text: no fields")
            << QStringList{"import-text", into, path("names.txt")} << int(Usage);

        // The list ends with --sendmail and lacks its value, so each row must add the path of a
        // script immediately after it. With a packet size of 1 the two contacts receive separate
        // messages, which allows one to succeed and the other to fail.
        const QStringList sendmail{"--settings", ini, "--transport", "sendmail",
                                   "--packet",   "1", "--sendmail"};
        QTest::newRow("mail: good") << QStringList{"mail", good, "--all"} + sendmail +
                                           QStringList{path("sendmail-ok")}
                                    << int(Success);
        QTest::newRow("mail: bad role")
            << QStringList{"mail", good, "--all", "--role", "x"} + sendmail + QStringList{path("sendmail-ok")}
            << int(Usage);
        QTest::newRow("mail: unreadable")
            << QStringList{"mail", absent, "--all"} + sendmail + QStringList{path("sendmail-ok")}
            << int(Failure);
        QTest::newRow("mail: nothing sent")
            << QStringList{"mail", good, "--all"} + sendmail + QStringList{path("sendmail-down")}
            << int(Failure);
        // The script accepts the first message and turns down the second, so one contact is served
        // and the other is not.
        QTest::newRow("mail: one of two sent")
            << QStringList{"mail", good, "--all"} + sendmail + QStringList{path("sendmail-once")}
            << int(Incomplete);

        // The address holds a backslash followed by the letter n, two separate characters, as it
        // would be typed in a shell, and not a real line break.
        QTest::newRow("print-envelope: good") << QStringList{"print-envelope",
                                                             "--formats",
                                                             formats,
                                                             "--format",
                                                             "DL 110 x 220 mm",
                                                             "--address",
                                                             "Mme Anne Dupont\\n75001 PARIS",
                                                             "--output",
                                                             out + ".pdf"}
                                              << int(Success);
        QTest::newRow("print-envelope: bad copies")
            << QStringList{"print-envelope", "--formats", formats,    "--format", "DL 110 x 220 mm",
                           "--address",      "x",         "--copies", "0",        "--output",
                           out + ".pdf"}
            << int(Usage);
        QTest::newRow("print-envelope: unknown format")
            << QStringList{"print-envelope", "--formats", formats,    "--format",  "Nulle",
                           "--address",      "x",         "--output", out + ".pdf"}
            << int(Usage);
        QTest::newRow("print-envelope: formats unreadable")
            << QStringList{"print-envelope", "--formats", path("absent.zke"), "--format",  "DL 110 x 220 mm",
                           "--address",      "x",         "--output",         out + ".pdf"}
            << int(Failure);
        QTest::newRow("print-sheet: no file named")
            << QStringList{"print-sheet", "--contact", "0", "--output", out + ".pdf"} << int(Usage);
        QTest::newRow("print-sheet: unreadable")
            << QStringList{"print-sheet", "--file", garbage, "--contact", "0", "--output", out + ".pdf"}
            << int(Failure);
        QTest::newRow("envelopes: good") << QStringList{"envelopes", "info", formats} << int(Success);
        QTest::newRow("envelopes: unknown sub-command") << QStringList{"envelopes", "frob"} << int(Usage);
        // A valid contact file is used as a wrong input here: it can be opened, but it is not an
        // envelope file. The image row below does the same.
        QTest::newRow("envelopes: unreadable") << QStringList{"envelopes", "info", good} << int(Failure);

        QTest::newRow("image: good") << QStringList{"image", "info", path("picture.bmp")} << int(Success);
        QTest::newRow("image: no sub-command") << QStringList{"image"} << int(Usage);
        QTest::newRow("image: unreadable") << QStringList{"image", "info", good} << int(Failure);

        QTest::newRow("compose: good")
            << QStringList{"compose", "--settings", ini, "--number", "01 02 03 04 05", "--country", "France"}
            << int(Success);
        // The only difference from the row above is the lack of --country; without it, and with
        // empty settings, the number alone is not enough.
        QTest::newRow("compose: nothing to dial")
            << QStringList{"compose", "--settings", ini, "--number", "01 02 03 04 05"} << int(Usage);
        QTest::newRow("compose: bad rule")
            << QStringList{"compose", "--settings", ini, "--number", "1", "--rule", "9"} << int(Usage);
        QTest::newRow("compose: country file unreadable")
            << QStringList{"compose", "--settings", ini, "--countries", path("absent.zkp"), "--number", "1"}
            << int(Failure);
        QTest::newRow("dial: no number") << QStringList{"dial", "--settings", ini} << int(Usage);
        QTest::newRow("dial: no port") << QStringList{"dial", "--settings", ini, "0123"} << int(Usage);
        QTest::newRow("dial: unknown option") << QStringList{"dial", "--no-such-option"} << int(Usage);
        // A port is named this time, so the arguments are complete and the status is Failure,
        // whereas leaving the port out is a Usage error.
        QTest::newRow("dial: no such device")
            << QStringList{"dial", "--settings", ini, "--port", "/nonexistent/modem", "1"} << int(Failure);

        QTest::newRow("sync: no server") << QStringList{"sync", good, "--user", "u"} << int(Usage);
        QTest::newRow("sync: absent")
            << QStringList{"sync", absent, "--server", "https://h/", "--user", "u", "--password-stdin"}
            << int(Failure);
    }

    // Runs one row. init() has just replaced into.zka, so the bytes read below are those of a
    // fresh copy, and any difference afterwards comes from this command.
    void exitStatus()
    {
        QFETCH(QStringList, args);
        QFETCH(int, status);
        const QByteArray before = TestFiles::read(path(QStringLiteral("into.zka")));
        // Each row's mailing starts afresh: who received an earlier row's is recorded beside the
        // settings, and the same mailing is never sent to them twice.
        QVERIFY(QDir(path(QStringLiteral("zorvik-mailings"))).removeRecursively());
        const CliRun r = run(args);
        // The message carries both output streams, so a wrong status can be understood from the
        // test log without running the command by hand.
        QVERIFY2(
            r.exitCode == status,
            qPrintable(
                QStringLiteral("exit %1, expected %2\n%3%4").arg(r.exitCode).arg(status).arg(r.out, r.err)));
        // Whatever went wrong is told; a command that failed outright or was refused changed nothing.
        if (status != Success && status != SomethingDue)
            QVERIFY(!r.err.isEmpty());
        // Success, Incomplete and SomethingDue are left out, since a command that did all or part
        // of its work may have written to the file.
        if (status == Failure || status == Usage || status == Refused)
            QCOMPARE(TestFiles::read(path(QStringLiteral("into.zka"))), before);
    }

    // Each status must start a line of its own, indented by two spaces and followed by two more,
    // as in "  3  "; a digit elsewhere in the help does not count.
    void helpListsEveryStatus()
    {
        const CliRun r = run({QStringLiteral("--help")});
        QCOMPARE(r.exitCode, int(Success));
        for (const int status : {Success, Failure, Usage, Refused, Incomplete, SomethingDue})
            QVERIFY2(r.out.contains(QStringLiteral("\n  %1  ").arg(status)), qPrintable(r.out));
    }
};

ZORVIK_TEST_GUILESS_MAIN(TestCliExitCodes)
#include "tst_cli_exitcodes.moc"
