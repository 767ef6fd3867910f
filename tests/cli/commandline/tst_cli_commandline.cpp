/*
 * Runs the command line program through runCli and checks its exit code, both output streams and
 * the files it leaves. initTestCase writes good.zka and card.vcf, which the later tests only read;
 * a test that changes a contact file makes its own, so the numbers and counts expected of good.zka
 * hold in whatever order the tests run. The runs share one prepared environment, with settings
 * files passed explicitly where a test depends on them. Expected codes are 0 for success, 2 for a
 * refused request and 1 when a file or device fails.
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

// The e-mail address is added only when one is given, and comes before the postal one. The lists
// argument is a bit mask, where 0 means a member of no list.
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

// The command line as a new user meets it: one selection and one numbering everywhere, and the
// faults such a user ran into.
class TestCliCommandLine : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    QString path(const QString& name) const { return m_dir.filePath(name); }
    static QString data(const QString& name) { return QStringLiteral(ZORVIK_SOURCE_DATA_DIR "/") + name; }

    // A fresh machine: no settings, no session runtime folder.
    QProcessEnvironment environment() const
    {
        // The system environment is the base, so whatever else the program needs to start is still
        // there. XDG_CONFIG_HOME is set besides HOME because an inherited value would take
        // precedence and lead to the real user's settings.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("ZORVIK_DATA_DIR"), QStringLiteral(ZORVIK_SOURCE_DATA_DIR));
        env.insert(QStringLiteral("HOME"), path(QStringLiteral("home")));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), path(QStringLiteral("home/.config")));
        // Qt's standard paths can warn on standard error when this variable is missing, which is
        // the kind of output the printing tests must not find.
        env.remove(QStringLiteral("XDG_RUNTIME_DIR"));
        return env;
    }

    CliRun run(const QStringList& args) const { return runCli(args, environment()); }

    // A failing QVERIFY returns from this helper only: the test is marked as failed, but the
    // calling function goes on with its next statement.
    static void verifyUsageError(const CliRun& r, const QString& message)
    {
        // Both streams go into the failure message, since a wrong exit code alone does not tell
        // what the program did.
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
        QVERIFY(m_dir.isValid());
        // The folder exists beforehand because HOME and XDG_CONFIG_HOME point into it.
        QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("home/.config")));
        // The contacts are inserted in alphabetical order, giving Dupont 0, Martin 1, Petit 2 and
        // Zola 3. The list has bit 1 and Dupont and Zola have mask 1, which makes them its two
        // members.
        ContactDocument document;
        document.lists = {CListe{QStringLiteral("Amis"), 1}};
        document.insertContact(
            person(QStringLiteral("Dupont"), QStringLiteral("Jean"), QStringLiteral("jean@exemple.fr"), 1));
        document.insertContact(
            person(QStringLiteral("Martin"), QStringLiteral("Anne"), QStringLiteral("anne@exemple.fr")));
        // Petit has no e-mail address, which is why the card export writes three cards for four
        // contacts.
        document.insertContact(person(QStringLiteral("Petit"), QStringLiteral("Paul"), {}));
        document.insertContact(
            person(QStringLiteral("Zola"), QStringLiteral("Émile"), QStringLiteral("emile@exemple.fr"), 1));
        QCOMPARE(ContactFile::save(path(QStringLiteral("good.zka")), document), ContactFile::Result::Ok);
        TestFiles::write(
            path(QStringLiteral("card.vcf")),
            "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Carte;Claire;;;\r\nFN:Claire Carte\r\nEND:VCARD\r\n");
    }

    // --all, --list and --contact add up, in file order, each contact once.
    void selectionAddsUp_data()
    {
        QTest::addColumn<QStringList>("selection");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("nothing named: every contact")
            << QStringList{} << QStringList{"Dupont", "Martin", "Petit", "Zola"};
        // The list is stored as "Amis", so this row also shows that list names are found whatever
        // their case.
        QTest::newRow("a list") << QStringList{"--list", "amis"} << QStringList{"Dupont", "Zola"};
        // The list gives 0 and 3 and the option adds 2. The result is in file order although the
        // contact is named before the list.
        QTest::newRow("a list and a contact")
            << QStringList{"--contact", "2", "--list", "Amis"} << QStringList{"Dupont", "Petit", "Zola"};
        // Contact 0 is Dupont, already selected as a member, and must not be exported twice.
        QTest::newRow("a member named twice")
            << QStringList{"--list", "Amis", "--contact", "0"} << QStringList{"Dupont", "Zola"};
        // Naming 1 before 0 does not turn the order round.
        QTest::newRow("contacts from 0")
            << QStringList{"--contact", "1", "--contact", "0"} << QStringList{"Dupont", "Martin"};
        QTest::newRow("all with the rest")
            << QStringList{"--all", "--contact", "1"} << QStringList{"Dupont", "Martin", "Petit", "Zola"};
    }

    void selectionAddsUp()
    {
        QFETCH(QStringList, selection);
        QFETCH(QStringList, names);
        const QString target = path(QStringLiteral("names.txt"));
        // A file left by the previous row could otherwise pass for the output of this one.
        QFile::remove(target);
        const CliRun r =
            run(QStringList{"export-text", path("good.zka"), target, "--fields", "name"} + selection);
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        // With only the name field exported, each contact is one line. The last line ends in a
        // line break too, and SkipEmptyParts drops the empty piece after it.
        QCOMPARE(QString::fromUtf8(TestFiles::read(target)).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts),
                 names);
    }

    // A contact's number is the same for dump, duplicates and --contact.
    void oneNumberingEverywhere()
    {
        ContactDocument document;
        CAbonne a = person(QStringLiteral("Aubert"), QStringLiteral("Luc"), QStringLiteral("luc@exemple.fr"));
        CAbonne b =
            person(QStringLiteral("Dupont"), QStringLiteral("Jean"), QStringLiteral("jean@exemple.fr"));
        CAbonne c =
            person(QStringLiteral("DUPONT"), QStringLiteral("Jean"), QStringLiteral("jean@exemple.fr"));
        // The list is assigned directly, which fixes the numbers: Aubert 0, Dupont 1, DUPONT 2.
        // The last two differ only in the case of the name, so the case tells which of them a
        // result means.
        document.contacts = {a, b, c};
        const QString file = path(QStringLiteral("twins.zka"));
        QCOMPARE(ContactFile::save(file, document), ContactFile::Result::Ok);
        const QString ini = TestFiles::write(path(QStringLiteral("empty.ini")), {});

        const CliRun listing = run({"duplicates", file, "--settings", ini});
        QVERIFY2(listing.exitCode == 0, qPrintable(listing.err));
        QVERIFY2(listing.out.contains(QStringLiteral("#1  Dupont Jean")), qPrintable(listing.out));
        QVERIFY2(listing.out.contains(QStringLiteral("#2  DUPONT Jean")), qPrintable(listing.out));
        const CliRun dump = run({"dump", file});
        QVERIFY(dump.out.indexOf(QStringLiteral("[1]\n    civility")) <
                dump.out.indexOf(QStringLiteral("\"Dupont\"")));
        const QString one = path(QStringLiteral("one.txt"));
        // Number 1, taken from the duplicates listing, must select the same contact here.
        QCOMPARE(run({"export-text", file, one, "--fields", "name", "--contact", "1"}).exitCode, 0);
        QCOMPARE(TestFiles::read(one), QByteArray("Dupont\r\n"));

        // Merging by the listed numbers keeps the one named first.
        const CliRun merge = run({"duplicates", file, "--settings", ini, "--merge", "2", "1"});
        QVERIFY2(merge.exitCode == 0, qPrintable(merge.err));
        QVERIFY2(merge.out.contains(QStringLiteral("#1 Dupont Jean -> #2 DUPONT Jean")),
                 qPrintable(merge.out));
        // Contact 2 is named first, so it takes in contact 1 and stays. Aubert remains 0 and
        // DUPONT moves from 2 to 1, leaving 0 and 1 as the valid numbers; the next merge asks for
        // 2 and is refused.
        ContactDocument back;
        QCOMPARE(ContactFile::load(file, back), ContactFile::Result::Ok);
        QCOMPARE(back.contacts.size(), 2);
        QCOMPARE(back.contacts[1].name, QStringLiteral("DUPONT"));
        // Numbers start at 0 and end at the last contact.
        verifyUsageError(run({"duplicates", file, "--settings", ini, "--merge", "0", "2"}),
                         QStringLiteral("from 0 to 1"));
    }

    void compose_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("expected"); // the line printed, or a part of the error
        // The settings file of these rows is empty, so there is no default country to fall back
        // on.
        QTest::newRow("no country anywhere") << QStringList{"--number", "0123456789"} << 2 << "--country";
        // 33 is the calling code of France while the option expects the table's ID, 250. The error
        // has to name the right ID.
        QTest::newRow("a calling code for an ID")
            << QStringList{"--number", "0123456789", "--country", "33"} << 2 << "250 = France";
        // No caller country is known, so the result is calling code and number without an exit
        // prefix: 0123456789 loses its 0 and becomes 33 followed by 123456789.
        QTest::newRow("from abroad the trunk 0 goes")
            << QStringList{"--number", "0123456789", "--country", "France"} << 0 << "33123456789";
        // Exit prefix 00, then 33, then the number without its leading 0. The spaces inside the
        // number are kept.
        QTest::newRow("from Germany")
            << QStringList{"--number", "01 23 45 67 89", "--country", "france", "--from-country", "Allemagne"}
            << 0 << "00331 23 45 67 89";
        // With the same country on both sides nothing is added and the leading 0 stays.
        QTest::newRow("at home the whole number")
            << QStringList{"--number", "0123456789", "--country", "250", "--from-country", "250"} << 0
            << "0123456789";
        // Here the leading 0 is in the zone: 01 becomes 1, and 00, 33, 1 and 23456789 are joined.
        QTest::newRow("zone apart") << QStringList{"--number",  "23456789", "--zone",         "01",
                                                   "--country", "250",      "--from-country", "276"}
                                    << 0 << "0033123456789";
        // With a rule given, no country is needed and the number comes out unchanged.
        QTest::newRow("number alone") << QStringList{"--number", "0123", "--rule", "1"} << 0 << "0123";
        // A number of blanks counts as empty.
        QTest::newRow("empty number") << QStringList{"--number", " "} << 2 << "--number";
        QTest::newRow("no number") << QStringList{"--country", "250"} << 2 << "required option: --number";
    }

    void compose()
    {
        QFETCH(QStringList, args);
        QFETCH(int, status);
        QFETCH(QString, expected);
        const QString ini = TestFiles::write(path(QStringLiteral("empty.ini")), {});
        const CliRun r = run(QStringList{"compose", "--settings", ini} + args);
        // For a refused row the expected column is a part of the error; otherwise it is the entire
        // output line.
        if (status != 0) {
            verifyUsageError(r, expected);
            return;
        }
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        QCOMPARE(r.err, QString());
        QCOMPARE(r.out, expected + u'\n');
    }

    // Without --port, the modem of the settings; without one there, a refusal rather than COM1.
    void dialNeedsAPort()
    {
        const QString ini = TestFiles::write(path(QStringLiteral("empty.ini")), {});
        verifyUsageError(run({"dial", "--settings", ini, "0123"}), QStringLiteral("--port"));
        // The port does not exist, so the command is accepted and fails only when it tries to
        // dial. That gives exit code 1, not 2, and the path in the output proves that the port
        // came from the settings.
        const QString configured = TestFiles::write(path(QStringLiteral("modem.ini")),
                                                    "[Settings]\nDialModemPort=/nonexistent/modem\n");
        const CliRun r = run({"dial", "--settings", configured, "0123"});
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.out.contains(QStringLiteral("/nonexistent/modem")), qPrintable(r.out));
        QVERIFY2(r.err.contains(QStringLiteral("/nonexistent/modem")), qPrintable(r.err));
    }

    // Cards go into a folder made for them; nothing chosen means every contact with an address.
    void exportVcardWithoutSelection()
    {
        // Neither level of this path exists yet, so the command has to create both.
        const QString folder = path(QStringLiteral("cartes/neuves"));
        const CliRun r = run({"export-vcard", path("good.zka"), folder});
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        // Petit is left out for want of an e-mail address, and the output must name the option
        // that would include such contacts.
        QVERIFY2(r.out.contains(QStringLiteral("3 carte(s)")), qPrintable(r.out));
        QVERIFY2(r.out.contains(QStringLiteral("--without-email")), qPrintable(r.out));
        QCOMPARE(QDir(folder).entryList(QDir::Files).size(), 3);
        // A plain file stands where a parent folder would have to be, so creating the folder fails
        // whatever rights the user running the test has.
        const QString blocked = TestFiles::write(path(QStringLiteral("a-file")), "x");
        const CliRun refused = run({"export-vcard", path("good.zka"), blocked + QStringLiteral("/sub")});
        QCOMPARE(refused.exitCode, 1);
        QVERIFY2(refused.err.contains(QStringLiteral("cannot be created")), qPrintable(refused.err));
    }

    // A new file gets its list with --create-list, or from the lists command first.
    void importIntoANewList()
    {
        const QString fresh = path(QStringLiteral("nouveau.zka"));
        // The test depends on the file not existing: the refused import must not create it, and
        // the accepted one must.
        QFile::remove(fresh);
        const CliRun refused = run({"import-vcard", fresh, path("card.vcf"), "--list", "Amis"});
        verifyUsageError(refused, QStringLiteral("unknown list: Amis"));
        QVERIFY(refused.err.contains(QStringLiteral("--create-list")));
        QVERIFY(!QFile::exists(fresh));

        const CliRun created =
            run({"import-vcard", fresh, path("card.vcf"), "--list", "Amis", "--create-list"});
        QVERIFY2(created.exitCode == 0, qPrintable(created.err));
        ContactDocument back;
        QCOMPARE(ContactFile::load(fresh, back), ContactFile::Result::Ok);
        QCOMPARE(back.lists.size(), 1);
        QCOMPARE(back.contacts.size(), 1);
        QVERIFY(back.contacts[0].isMemberOf(back.lists[0].bit));

        // Again: the list is there now, and --create-list changes nothing about it.
        QCOMPARE(run({"import-vcard", fresh, path("card.vcf"), "--list", "amis", "--create-list"}).exitCode,
                 0);
        QCOMPARE(ContactFile::load(fresh, back), ContactFile::Result::Ok);
        QCOMPARE(back.lists.size(), 1);
        // The same card imported twice gives two contacts; the import does not merge them.
        QCOMPARE(back.contacts.size(), 2);
    }

    void listsCommand()
    {
        const QString fresh = path(QStringLiteral("listes.zka"));
        QFile::remove(fresh);
        CliRun r = run({"lists", fresh, "--create", "Club", "--create", "Amis"});
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        // Lists are printed by name, not in the order of creation, each with a tab and its member
        // count.
        QCOMPARE(r.out, QStringLiteral("Amis\t0\nClub\t0\n2 liste(s) / list(s)\n"));
        // The list exists by now, so the import needs no --create-list.
        QCOMPARE(run({"import-vcard", fresh, path("card.vcf"), "--list", "Club"}).exitCode, 0);
        r = run({"lists", fresh});
        QCOMPARE(r.out, QStringLiteral("Amis\t0\nClub\t1\n2 liste(s) / list(s)\n"));

        // A refused change saves nothing.
        const QByteArray before = TestFiles::read(fresh);
        // Deleting Amis would succeed alone, but "club" clashes with "Club" whatever the case. The
        // unchanged bytes show that the first half was not saved either.
        r = run({"lists", fresh, "--delete", "Amis", "--create", "club"});
        QCOMPARE(r.exitCode, 2);
        QVERIFY2(r.err.contains(QStringLiteral("Une autre liste porte déjà ce nom.")), qPrintable(r.err));
        QCOMPARE(TestFiles::read(fresh), before);
        verifyUsageError(run({"lists", fresh, "--delete", "Nulle"}), QStringLiteral("unknown list: Nulle"));

        r = run({"lists", fresh, "--delete", "club"});
        QCOMPARE(r.exitCode, 0);
        ContactDocument back;
        QCOMPARE(ContactFile::load(fresh, back), ContactFile::Result::Ok);
        QCOMPARE(back.lists.size(), 1);
        QCOMPARE(back.contacts.size(), 1);
        // Deleting a list keeps its members and only takes its bit out of their masks.
        QCOMPARE(back.contacts[0].listsMask, quint64(0));
        // Without a list to create, a file that does not exist is an error and not a new document.
        QCOMPARE(run({"lists", path("absent.zka")}).exitCode, 1);
    }

    // The README's example on a machine without settings: the first format of the formats
    // file, and not a word from Qt on standard error.
    void printMailingOnAFreshMachine()
    {
        const QString pdf = path(QStringLiteral("mailing.pdf"));
        const CliRun r = run({"print-mailing", "--file", path("good.zka"), "--list", "Amis", "--mode",
                              "first", "--copies", "2", "--output", pdf});
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        QCOMPARE(r.err, QString());
        // Amis has two members and two copies are asked for, hence four pages.
        QVERIFY2(r.out.contains(QStringLiteral("(4 pages)")), qPrintable(r.out));
        QVERIFY(TestFiles::read(pdf).startsWith("%PDF"));
    }

    void printingMakesNoNoise_data()
    {
        QTest::addColumn<QStringList>("args");
        const QString pdf = path(QStringLiteral("quiet.pdf"));
        // The address argument carries a backslash and an n, as typed in a shell, not a real line
        // break. The rows can share one output file because its content is not examined.
        QTest::newRow("print-envelope") << QStringList{
            "print-envelope", "--format", "C5 162 x 229 mm", "--address", "Mme Anne Dupont\\n75001 PARIS",
            "--output",       pdf};
        QTest::newRow("print-sheet") << QStringList{
            "print-sheet", "--file", path("good.zka"), "--contact", "0", "--output", pdf};
        QTest::newRow("print-selection") << QStringList{
            "print-selection", "--file",    path("good.zka"), "--phones", "all", "--addresses", "list",
            "--wrap",          "--margins", "10,10,10,10",    "--output", pdf};
    }

    void printingMakesNoNoise()
    {
        QFETCH(QStringList, args);
        const CliRun r = run(args);
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        // A single warning on standard error fails the row, even when the printing itself
        // succeeded.
        QCOMPARE(r.err, QString());
    }
};

// The class with Q_OBJECT is defined in this source file, so the generated moc code has to be
// included after it; without that the program does not link.
ZORVIK_TEST_GUILESS_MAIN(TestCliCommandLine)
#include "tst_cli_commandline.moc"
