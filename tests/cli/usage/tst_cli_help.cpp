/*
 * Runs zorvik-cli as a separate process and checks its help text against one table of commands and
 * options. A data function turns that table into one test row per command, and each row asks for
 * help in three ways and looks for the options at the start of indented lines. A second test walks
 * the same table over the main help, with its white space flattened first. Both go through run(),
 * which gives the process a home folder below the temporary folder that initTestCase() prepares.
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

// The e-mail goes in before the postal address, so it has index 0 and the postal address index 1;
// with an empty email the postal address is alone at index 0. The lists argument is a bit mask,
// and 0 puts the contact in no list.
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

// Every command and every option its usage must name: what a user can only learn from --help.
const QList<std::pair<QString, QStringList>>& commandOptions()
{
    // Built on the first call and shared afterwards, so the returned reference stays valid for
    // both tests. A command or option is checked only once it is entered here. An empty list, as
    // for envelopes, still gets the command's exit status and first line checked.
    static const QList<std::pair<QString, QStringList>> table = {
        {"info", {"--countries", "--names", "--old-countries"}},
        {"dump", {"--json", "--countries", "--names", "--old-countries"}},
        {"convert", {"--countries", "--names", "--old-countries"}},
        {"reminders", {"--today"}},
        {"include", {"--list", "--create-list"}},
        {"import-v10", {"--list", "--create-list"}},
        {"lists", {"--create", "--delete"}},
        {"duplicates", {"--country", "--merge", "--settings"}},
        {"export-vcard",
         {"--one-file", "--settings",     "--name-format",   "--emails",   "--urls",   "--addresses",
          "--phones",   "--photo-format", "--without-email", "--no-title", "--no-org", "--no-mozilla-html",
          "--birthday", "--notes",        "--photo",         "--voice",    "--pgp",    "--icq",
          "--all",      "--list",         "--contact"}},
        {"import-vcard", {"--all-cards", "--list", "--create-list"}},
        {"export-ldif", {"--utf8", "--all", "--list", "--contact"}},
        {"export-text",
         {"--fields", "--field-separator", "--record-separator", "--csv", "--pilcrow", "--all", "--list",
          "--contact"}},
        {"import-text", {"--fields", "--field-separator", "--record-separator", "--csv", "--recreate-lists"}},
        {"mail", {"--role",           "--every-address", "--to",     "--cc",        "--bcc",
                  "--subject",        "--body",          "--attach", "--receipt",   "--packet",
                  "--transport",      "--server",        "--port",   "--security",  "--user",
                  "--password-stdin", "--ca-file",       "--from",   "--from-name", "--sendmail",
                  "--mail-program",   "--timeout",       "--all",    "--list",      "--contact",
                  "--settings"}},
        {"print-envelope",
         {"--output", "--address", "--file", "--contact", "--address-index", "--formats", "--format",
          "--header", "--copies", "--page", "--settings"}},
        {"print-mailing",
         {"--output", "--file", "--mode", "--print-list", "--formats", "--format", "--header", "--copies",
          "--page", "--all", "--list", "--contact", "--settings"}},
        {"print-sheet", {"--output", "--file", "--contact", "--page", "--settings"}},
        {"print-selection",
         {"--output", "--file", "--phones", "--addresses", "--wrap", "--margins", "--print-list", "--page",
          "--all", "--list", "--contact", "--settings"}},
        {"envelopes", {}},
        {"image", {"--format", "--option"}},
        {"compose",
         {"--number", "--zone", "--country", "--rule", "--from-zone", "--from-country", "--prefix-local",
          "--prefix-long", "--prefix-intl", "--settings", "--countries", "--names"}},
        {"dial", {"--port", "--speed", "--settings"}},
        {"sync", {"--server", "--user", "--addressbook", "--password-stdin", "--save-password"}},
    };
    return table;
}

} // namespace

// Each command explains itself: "COMMAND --help" is its whole usage, and the main help hides
// no option.
class TestCliHelp : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    QString path(const QString& name) const { return m_dir.filePath(name); }
    static QString data(const QString& name) { return QStringLiteral(ZORVIK_SOURCE_DATA_DIR "/") + name; }

    // A fresh machine: no settings, no session runtime folder.
    QProcessEnvironment environment() const
    {
        // This is a copy: the test process keeps its own variables, while zorvik-cli inherits what
        // it may need to start, such as PATH.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("ZORVIK_DATA_DIR"), QStringLiteral(ZORVIK_SOURCE_DATA_DIR));
        // Both variables have to move. A tester's own XDG_CONFIG_HOME would take precedence over
        // HOME/.config, and real settings could then change the result.
        env.insert(QStringLiteral("HOME"), path(QStringLiteral("home")));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), path(QStringLiteral("home/.config")));
        env.remove(QStringLiteral("XDG_RUNTIME_DIR"));
        return env;
    }

    // The second argument is an environment, so this picks the runCli() overload that sends no
    // input. A crash or a time-out comes back as exitCode -1, never as an exception.
    CliRun run(const QStringList& args) const { return runCli(args, environment()); }

    static void verifyUsageError(const CliRun& r, const QString& message)
    {
        QVERIFY2(r.exitCode == 2,
                 qPrintable(QStringLiteral("exit %1\n%2%3").arg(r.exitCode).arg(r.out, r.err)));
        QVERIFY2(r.err.contains(message), qPrintable(r.err));
        // The message says it in both languages, and nothing was done.
        QVERIFY2(r.err.contains(QStringLiteral(" / ")), qPrintable(r.err));
        QVERIFY2(r.out.isEmpty(), qPrintable(r.out));
    }

private slots:
    void initTestCase()
    {
        // When initTestCase() fails, Qt Test skips the test functions, so they can rely on what is
        // prepared here.
        QVERIFY(m_dir.isValid());
        // mkpath() creates home and .config in one call, so both folders named by environment()
        // exist before the first run.
        QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("home/.config")));
        ContactDocument document;
        document.lists = {CListe{QStringLiteral("Amis"), 1}};
        document.insertContact(
            person(QStringLiteral("Dupont"), QStringLiteral("Jean"), QStringLiteral("jean@exemple.fr"), 1));
        document.insertContact(
            person(QStringLiteral("Martin"), QStringLiteral("Anne"), QStringLiteral("anne@exemple.fr")));
        document.insertContact(person(QStringLiteral("Petit"), QStringLiteral("Paul"), {}));
        document.insertContact(
            person(QStringLiteral("Zola"), QStringLiteral("Émile"), QStringLiteral("emile@exemple.fr"), 1));
        QCOMPARE(ContactFile::save(path(QStringLiteral("good.zka")), document), ContactFile::Result::Ok);
        TestFiles::write(
            path(QStringLiteral("card.vcf")),
            "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Carte;Claire;;;\r\nFN:Claire Carte\r\nEND:VCARD\r\n");
    }

    void commandHelp_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QStringList>("options");
        // The command is also the row's name, so a failure report says which one is wrong and a
        // single command can be run alone.
        for (const auto& [command, options] : commandOptions())
            QTest::newRow(qPrintable(command)) << command << options;
    }

    // "COMMAND --help" is the command's whole usage, whatever else is on the line.
    void commandHelp()
    {
        QFETCH(QString, command);
        QFETCH(QStringList, options);
        // The last form puts an option no command knows in front of --help. It holds the program
        // to looking for --help before it refuses unknown options, a refusal that would end with
        // status 2.
        for (const QStringList& tail :
             {QStringList{"--help"}, QStringList{"-h"}, QStringList{"--frobnicate", "--help"}}) {
            const CliRun r = run(QStringList{command} + tail);
            // A failed check leaves the function, so the remaining forms of this row are not
            // tried.
            QVERIFY2(r.exitCode == 0, qPrintable(r.err));
            QVERIFY2(r.err.isEmpty(), qPrintable(r.err));
            // The space after the name makes it end there: a usage text for a longer name that
            // merely starts alike does not match.
            QVERIFY2(r.out.startsWith(QStringLiteral("zorvik-cli ") + command + u' '), qPrintable(r.out));
            for (const QString& option : options) {
                // The option must open a line indented by exactly two spaces and be followed by a
                // space or a line end. For --photo, a line starting with --photo-format does not
                // count, because the next character is a hyphen; nor does a mention in the middle
                // of a line.
                QVERIFY2(r.out.contains(QRegularExpression(QStringLiteral("\n  ") +
                                                           QRegularExpression::escape(option) +
                                                           QStringLiteral("[ \n]"))),
                         qPrintable(option + u'\n' + r.out));
            }
        }
    }

    // The main help hides no option behind "...": each command's line names them all.
    void mainHelpNamesEveryOption()
    {
        const CliRun r = run({QStringLiteral("--help")});
        QCOMPARE(r.exitCode, 0);
        // The leading space limits this to dots standing as a word of their own; dots joined to a
        // closing bracket, as in "[--list NAME]...", are let through.
        QVERIFY2(!r.out.contains(QStringLiteral(" ...")), qPrintable(r.out));
        // simplified() turns each run of spaces and line breaks into one space, so the searches
        // below do not depend on where the help wraps its lines.
        const QString flat = r.out.simplified();
        for (const auto& [command, options] : commandOptions()) {
            // The spaces on both sides ask for a whole word: mail is not found inside
            // --mail-program. indexOf() gives -1 when the command is absent.
            const qsizetype at = flat.indexOf(QStringLiteral(" ") + command + QStringLiteral(" "));
            QVERIFY2(at >= 0, qPrintable(command));
            for (const QString& option : options)
                QVERIFY2(flat.contains(option), qPrintable(command + u' ' + option));
        }
        // These texts fix the value names and the brackets too: --output and --file stand bare,
        // while --copies and --format are shown as optional.
        QVERIFY(flat.contains(QStringLiteral("print-mailing --output OUT.pdf --file F.zka")));
        QVERIFY(flat.contains(QStringLiteral("[--copies N]")));
        QVERIFY(flat.contains(QStringLiteral("[--format NAME]")));
        // "help COMMAND" is the command's own help.
        const CliRun help = run({QStringLiteral("help"), QStringLiteral("print-mailing")});
        QCOMPARE(help.exitCode, 0);
        // Compares the whole text of two separate runs, so the two spellings may not differ by a
        // single character.
        QCOMPARE(help.out, run({QStringLiteral("print-mailing"), QStringLiteral("--help")}).out);
    }
};

// Supplies main(). The .moc file included after it is needed because a Q_OBJECT class is declared
// in a .cpp file.
ZORVIK_TEST_GUILESS_MAIN(TestCliHelp)
#include "tst_cli_help.moc"
