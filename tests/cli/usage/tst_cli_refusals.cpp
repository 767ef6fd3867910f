/*
 * Gives zorvik-cli command lines with one mistake each and checks how it refuses them. The data
 * functions list the command lines, the test functions run each one as a separate process, and
 * verifyUsageError() holds the shared demands on status, message and output. Three groups are
 * covered: an unknown option for each listed command, a surplus word, and assorted mistakes with
 * their own messages. The rows use a contact file that initTestCase() saves first, and the number
 * and names of its contacts matter to some expected messages.
 */
#include "CliRunner.h"
#include "TestFiles.h"

#include "data/ContactFile.h"

#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include "TestMain.h"

namespace {

// An empty email adds no e-mail entry at all, rather than an entry with empty text, which gives a
// contact that cannot be written to. The postal address is added in either case, after the e-mail.
CAbonne person(const QString& name, const QString& firstName, const QString& email, quint64 lists = 0)
{
    CAbonne c;
    c.name = name;
    c.firstName = firstName;
    c.listsMask = lists;
    if (!email.isEmpty()) {
        CAdresse mail;
        mail.type = CAdresse::Email;
        mail.text = email;
        c.addresses.append(mail);
    }
    CAdresse home;
    home.text = QStringLiteral("12 rue des Lilas\r\n75001 PARIS");
    c.addresses.append(home);
    return c;
}

} // namespace

// What a command does not know is refused with status 2 and a message in French and English,
// before anything is read, dialled or written.
class TestCliRefusals : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    QString path(const QString& name) const { return m_dir.filePath(name); }
    static QString data(const QString& name) { return QStringLiteral(ZORVIK_SOURCE_DATA_DIR "/") + name; }

    // A fresh machine: no settings, no session runtime folder.
    QProcessEnvironment environment() const
    {
        // Only the copy handed to the child process is changed. Settings are looked for below the
        // temporary folder, so a tester's own configuration cannot turn a refusal into something
        // else.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("ZORVIK_DATA_DIR"), QStringLiteral(ZORVIK_SOURCE_DATA_DIR));
        env.insert(QStringLiteral("HOME"), path(QStringLiteral("home")));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), path(QStringLiteral("home/.config")));
        env.remove(QStringLiteral("XDG_RUNTIME_DIR"));
        return env;
    }

    CliRun run(const QStringList& args) const { return runCli(args, environment()); }

    // QVERIFY2 returns from the function it stands in. A failure here marks the test as failed and
    // ends this helper, but the caller goes on with its next line. The message is searched for as
    // a part of the error text, so a row may give only the telling words.
    static void verifyUsageError(const CliRun& r, const QString& message)
    {
        // The two texts go into one arg() call, which fills %2 and %3 in a single pass; a percent
        // sign with a digit in the program's own output is then not taken for a place to fill. A
        // crash or time-out shows up as "exit -1".
        QVERIFY2(r.exitCode == 2,
                 qPrintable(QStringLiteral("exit %1\n%2%3").arg(r.exitCode).arg(r.out, r.err)));
        QVERIFY2(r.err.contains(message), qPrintable(r.err));
        // The message says it in both languages, and nothing was done.
        QVERIFY2(r.err.contains(QStringLiteral(" / ")), qPrintable(r.err));
        // A refusal speaks on standard error only, so whatever reads the command's standard output
        // receives nothing.
        QVERIFY2(r.out.isEmpty(), qPrintable(r.out));
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("home/.config")));
        ContactDocument document;
        // The mask 1 given to Dupont and Zola is the value given to Amis here, which makes them
        // its members; Martin and Petit keep mask 0. Rows below select by this name.
        document.lists = {CListe{QStringLiteral("Amis"), 1}};
        document.insertContact(
            person(QStringLiteral("Dupont"), QStringLiteral("Jean"), QStringLiteral("jean@exemple.fr"), 1));
        document.insertContact(
            person(QStringLiteral("Martin"), QStringLiteral("Anne"), QStringLiteral("anne@exemple.fr")));
        document.insertContact(person(QStringLiteral("Petit"), QStringLiteral("Paul"), {}));
        document.insertContact(
            person(QStringLiteral("Zola"), QStringLiteral("Émile"), QStringLiteral("emile@exemple.fr"), 1));
        // Saved through ContactFile rather than by a zorvik-cli command, so the starting file does
        // not depend on the program under test.
        QCOMPARE(ContactFile::save(path(QStringLiteral("good.zka")), document), ContactFile::Result::Ok);
        TestFiles::write(
            path(QStringLiteral("card.vcf")),
            "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Carte;Claire;;;\r\nFN:Claire Carte\r\nEND:VCARD\r\n");
    }

    void unknownOptionRefused_data()
    {
        QTest::addColumn<QString>("command");
        // The list is kept by hand: a new command is tested for unknown options only when its name
        // is added here.
        for (const char* command : {"info",          "dump",        "convert",
                                    "reminders",     "include",     "import-v10",
                                    "lists",         "duplicates",  "export-vcard",
                                    "import-vcard",  "export-ldif", "export-text",
                                    "import-text",   "mail",        "print-envelope",
                                    "print-mailing", "print-sheet", "print-selection",
                                    "envelopes",     "image",       "compose",
                                    "dial",          "sync"})
            QTest::newRow(command) << QString::fromLatin1(command);
    }

    // Refused before anything is read, dialled or written.
    void unknownOptionRefused()
    {
        QFETCH(QString, command);
        // The same three words are given to each command, even where others are required.
        // print-mailing also lacks its --output here, yet the unknown option must be what is
        // reported, so that check has to come before the one for required options.
        const CliRun r = run({command, path(QStringLiteral("good.zka")), QStringLiteral("--no-such-option")});
        verifyUsageError(r, QStringLiteral("option inconnue / unknown option: --no-such-option"));
        // The refusal must also point to the command's own help, with the name of the command that
        // was typed.
        QVERIFY(r.err.contains(QStringLiteral("zorvik-cli ") + command + QStringLiteral(" --help")));
    }

    void strayArgumentRefused_data()
    {
        QTest::addColumn<QStringList>("args");
        // Data functions run after initTestCase(), so the temporary folder is ready when these
        // paths are built.
        const QString good = path(QStringLiteral("good.zka"));
        const QString out = path(QStringLiteral("never"));
        QTest::newRow("info") << QStringList{"info", good, "stray-argument"};
        // The stray word follows --json, a flag without a value, so it must not be swallowed as
        // one.
        QTest::newRow("dump") << QStringList{"dump", good, "--json", "stray-argument"};
        QTest::newRow("convert") << QStringList{"convert", good, out, "stray-argument"};
        // The output comes before the input for include, unlike convert; import-text has the same
        // order.
        QTest::newRow("include") << QStringList{"include", out, good, "stray-argument"};
        QTest::newRow("lists") << QStringList{"lists", good, "stray-argument"};
        QTest::newRow("duplicates") << QStringList{"duplicates", good, "stray-argument"};
        // --merge takes the two words 0 and 1, which leaves 2 as the surplus one.
        QTest::newRow("duplicates, third merge word")
            << QStringList{"duplicates", good, "--merge", "0", "1", "2"};
        QTest::newRow("export-vcard") << QStringList{"export-vcard", good, out, "stray-argument"};
        QTest::newRow("export-ldif") << QStringList{"export-ldif", good, out, "stray-argument"};
        QTest::newRow("export-text") << QStringList{"export-text", good,   out,
                                                    "--fields",    "name", "stray-argument"};
        QTest::newRow("import-text") << QStringList{"import-text", out,    good,
                                                    "--fields",    "name", "stray-argument"};
        QTest::newRow("mail") << QStringList{"mail", good, "--all", "stray-argument"};
        QTest::newRow("print-mailing")
            << QStringList{"print-mailing", "--file", good, "--output", out, "stray-argument"};
        QTest::newRow("print-sheet") << QStringList{"print-sheet", "--file",   good, "--contact",
                                                    "0",           "--output", out,  "stray-argument"};
        QTest::newRow("print-selection")
            << QStringList{"print-selection", "--file", good, "--output", out, "stray-argument"};
        QTest::newRow("print-envelope")
            << QStringList{"print-envelope", "--address", "x", "--output", out, "stray-argument"};
        QTest::newRow("compose") << QStringList{"compose", "--number", "0123456789", "stray-argument"};
        // The port does not exist. If the program opened it before counting its arguments, the
        // error would be about the port and the expected message would be missing.
        QTest::newRow("dial") << QStringList{"dial", "--port", "/nonexistent/modem", "0123",
                                             "stray-argument"};
        QTest::newRow("sync") << QStringList{"sync",   good, "--server",      "https://h/",
                                             "--user", "u",  "stray-argument"};
        // Neither a nor b is created by the test, so the refusal has to come before the input file
        // is looked for.
        QTest::newRow("image") << QStringList{"image", "convert", "a", "b", "stray-argument"};
        QTest::newRow("envelopes") << QStringList{"envelopes", "convert", "a", "b", "stray-argument"};
    }

    void strayArgumentRefused()
    {
        QFETCH(QStringList, args);
        // The contents are kept from before the run because several commands take this file as
        // input, and a changed file would also spoil the rows that follow.
        const QByteArray before = TestFiles::read(path(QStringLiteral("good.zka")));
        const CliRun r = run(args);
        // The word itself is left out of the expected text, since it is "2" in the merge row and
        // "stray-argument" in the others.
        verifyUsageError(r, QStringLiteral("unexpected argument: "));
        // This is the path the rows give as output; a file there would mean that the command
        // opened its output before it had checked the whole line.
        QVERIFY(!QFile::exists(path(QStringLiteral("never"))));
        QCOMPARE(TestFiles::read(path(QStringLiteral("good.zka"))), before);
    }

    void usageMistakes_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("message");
        const QString good = path(QStringLiteral("good.zka"));
        const QString out = path(QStringLiteral("never"));
        // --countries is the last word, so nothing is left to serve as its value.
        QTest::newRow("missing value")
            << QStringList{"info", good, "--countries"} << "missing value: --countries";
        // A value joined with "=" to a flag is an error of its own, not an unknown option, and the
        // message names the flag without the value.
        QTest::newRow("value given to a flag")
            << QStringList{"dump", good, "--json=yes"} << "takes no value: --json";
        // The empty message marks a row that must succeed: --contact with 0 and then 1 and --list
        // with Amis twice are accepted, unlike --copies further down, which may be given once.
        QTest::newRow("option given twice")
            << QStringList{"export-ldif", good, out,      "--utf8", "--contact", "0",
                           "--contact",   "1",  "--list", "Amis",   "--list",    "Amis"}
            << "";
        QTest::newRow("required option")
            << QStringList{"print-mailing", "--file", good} << "required option: --output OUT.pdf";
        QTest::newRow("missing argument") << QStringList{"convert", good} << "missing argument: OUT.zka";
        QTest::newRow("export-text without --fields")
            << QStringList{"export-text", good, out} << "required option: --fields";
        // An empty value is still a value, so this differs from the row above, where --fields is
        // absent. The expected text asks only that the message name the option.
        QTest::newRow("export-text with empty --fields")
            << QStringList{"export-text", good, out, "--fields", ""} << "--fields";
        QTest::newRow("value twice") << QStringList{"print-mailing", "--file", good,       "--output", out,
                                                    "--copies",      "1",      "--copies", "2"}
                                     << "given twice: --copies";
        QTest::newRow("contact not a number")
            << QStringList{"export-ldif", good, out, "--contact", "deux"} << "--contact deux";
        // The file holds four contacts, numbered from 0, so 3 is the last valid number and 4 the
        // first refused. Adding a contact in initTestCase() changes this message.
        QTest::newRow("contact out of range")
            << QStringList{"export-ldif", good, out, "--contact", "4"} << "from 0 to 3";
        QTest::newRow("unknown list")
            << QStringList{"export-ldif", good, out, "--list", "Inconnue"} << "unknown list: Inconnue";
        // With no selection the command stops instead of taking the whole file as recipients.
        QTest::newRow("mail without recipients") << QStringList{"mail", good} << "--all, --list or --contact";
        QTest::newRow("unknown command") << QStringList{"frobnicate"} << "unknown command: frobnicate";
        // A word that starts with hyphens must be read as an option here and not as a number to
        // dial.
        QTest::newRow("dial with an option's text")
            << QStringList{"dial", "--no-such-option"} << "unknown option: --no-such-option";
    }

    void usageMistakes()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, message);
        const CliRun r = run(args);
        // An empty text would be contained in any error output and prove nothing, so it serves as
        // the sign that status 0 is expected.
        if (message.isEmpty()) {
            // Repeatable options add up.
            QVERIFY2(r.exitCode == 0, qPrintable(r.err));
            return;
        }
        verifyUsageError(r, message);
        QVERIFY(!QFile::exists(path(QStringLiteral("never"))));
    }
};

ZORVIK_TEST_GUILESS_MAIN(TestCliRefusals)
#include "tst_cli_refusals.moc"
