/*
 * Checks the duplicates command by its output, its exit status and the file it leaves behind.
 * init() writes the same six contacts before each test, run() launches the command with private
 * settings, and load() reads the file back so that a merge is judged by what reached the disk.
 * Contacts are named by their zero-based position in that file, so adding one to init() shifts the
 * numbers expected in the tests.
 */
#include "CliRunner.h"

#include "data/ContactDocument.h"
#include "data/ContactFile.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include "TestFiles.h"
#include "TestMain.h"

namespace {

using Run = CliRun;

// With country 0 the number has no country of its own, so a national spelling is read in the home
// country, which homeCountryOption() changes.
CTelephone phone(const QString& number, qint32 country = 0)
{
    CTelephone t;
    t.number = number;
    t.countryId = country;
    return t;
}

CAdresse email(const QString& text)
{
    CAdresse a;
    a.type = CAdresse::Email;
    a.text = text;
    return a;
}

CAbonne person(const QString& name, const QString& first, const QList<CTelephone>& phones,
               const QList<CAdresse>& addresses = {}, const QString& notes = {})
{
    CAbonne c;
    c.name = name;
    c.firstName = first;
    c.phones = phones;
    c.addresses = addresses;
    c.notes = notes;
    return c;
}

} // namespace

class TestCliDuplicates : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_file;

    // The arguments are taken by value because --settings is appended to them, after whatever the
    // test passed.
    Run run(QStringList args)
    {
        // A settings file of its own: the user's settings are neither read nor written.
        args << QStringLiteral("--settings") << m_dir.filePath(QStringLiteral("settings.ini"));
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("ZORVIK_DATA_DIR"), QStringLiteral(ZORVIK_SOURCE_DATA_DIR));
        return runCli(QStringList{QStringLiteral("duplicates")} + args, env);
    }

    // A failed load only warns, as QCOMPARE cannot leave a function that returns a value; the
    // contact counts checked by the callers are what fail the test.
    ContactDocument load() const
    {
        ContactDocument d;
        if (ContactFile::load(m_file, d) != ContactFile::Result::Ok)
            qWarning("the file could not be read back");
        return d;
    }

private slots:
    // Qt Test calls this before each test function and each data row, so a merge made by one test
    // does not reach the next.
    void init()
    {
        m_file = m_dir.filePath(QStringLiteral("carnet.zka"));
        ContactDocument d;
        d.insertContact(person(QStringLiteral("Aubert"), QStringLiteral("Luc"), {phone(QStringLiteral("04 78 00 00 01"))}));
        d.insertContact(person(QStringLiteral("Dupont"), QStringLiteral("Jean"), {phone(QStringLiteral("06 12 34 56 78"))}, {},
                               QStringLiteral("ancien fichier")));
        d.insertContact(person(QStringLiteral("DUPONT"), QStringLiteral("Jean"), {phone(QStringLiteral("+33 6 12 34 56 78"))},
                               {email(QStringLiteral("jean@exemple.fr"))}, QStringLiteral("téléphone")));
        // The national number has its own country id, 276, and must meet the +49 form of the next
        // contact. insertContact() puts Mueller ahead of Müller although it is added later, so the
        // tests see Mueller as #3 and Müller as #4.
        d.insertContact(person(QStringLiteral("Müller"), QStringLiteral("Jürgen"), {phone(QStringLiteral("030 1234567"), 276)}));
        d.insertContact(person(QStringLiteral("Mueller"), QStringLiteral("Juergen"), {phone(QStringLiteral("+49 30 1234567"))}));
        d.insertContact(person(QStringLiteral("Zola"), QStringLiteral("Émile"), {phone(QStringLiteral("04 78 00 00 02"))}));
        QCOMPARE(ContactFile::save(m_file, d), ContactFile::Result::Ok);
    }

    void listsGroupsAndReasons()
    {
        const Run r = run({m_file});
        QCOMPARE(r.exitCode, 0);
        QVERIFY2(r.err.isEmpty(), qPrintable(r.err));
        // The number quoted is the spelling of the lower-numbered contact: #1 has 06 12 34 56 78,
        // #2 the +33 form.
        QVERIFY2(r.out.contains(QStringLiteral("#1 = #2 : Même nom et prénom; Même téléphone : 06 12 34 56 78")),
                 qPrintable(r.out));
        QVERIFY2(r.out.contains(QStringLiteral("#3 = #4 : Même nom et prénom; Même téléphone : +49 30 1234567")),
                 qPrintable(r.out));
        QVERIFY(r.out.contains(QStringLiteral("#2  DUPONT Jean   (à garder / keep)")));
        QVERIFY(!r.out.contains(QStringLiteral("Aubert")));
        QVERIFY(r.out.contains(QStringLiteral("2 groupe(s)")));
    }

    void mergesAPairAndSavesSafely()
    {
        // --merge takes the contact to keep first and the one to absorb second, so 2 1 removes #1.
        // The kept contact then moves down to position 1, where the checks look for it.
        const Run r = run({m_file, QStringLiteral("--merge"), QStringLiteral("2"), QStringLiteral("1")});
        QCOMPARE(r.exitCode, 0);
        QVERIFY2(r.out.contains(QStringLiteral("#1 Dupont Jean -> #2 DUPONT Jean")), qPrintable(r.out));
        const ContactDocument d = load();
        QCOMPARE(d.contacts.size(), 5);
        const CAbonne& kept = d.contacts[1];
        QCOMPARE(kept.name, QStringLiteral("DUPONT"));
        QCOMPARE(kept.phones.size(), 1);
        QCOMPARE(kept.addresses.size(), 1);
        // The kept contact's notes come first, then those of the absorbed one after a CRLF.
        QCOMPARE(kept.notes, QStringLiteral("téléphone\r\nancien fichier"));
        QVERIFY(!QFile::exists(m_file + QStringLiteral(".tmp")));
        // The next listing no longer shows that group.
        const Run again = run({m_file});
        QVERIFY(again.out.contains(QStringLiteral("1 groupe(s)")));
    }

    void mergesSeveralPairsByTheirListedNumbers()
    {
        // Both pairs use the numbers of the original listing. Merging 2 1 moves Müller from 4 to
        // 3, yet the second pair still says 4 3; the file ends up as Aubert, DUPONT, Müller, Zola.
        const Run r = run({m_file, QStringLiteral("--merge"), QStringLiteral("2"), QStringLiteral("1"),
                           QStringLiteral("--merge"), QStringLiteral("4"), QStringLiteral("3")});
        QCOMPARE(r.exitCode, 0);
        const ContactDocument d = load();
        QCOMPARE(d.contacts.size(), 4);
        QCOMPARE(d.contacts[2].name, QStringLiteral("Müller"));
        QCOMPARE(d.contacts[2].phones.size(), 1);
        QVERIFY(r.out.contains(QStringLiteral("2 fusion(s)")));
    }

    void refusalsLeaveTheFileUntouched_data()
    {
        QTest::addColumn<QStringList>("args");
        // Six contacts are numbered 0 to 5, so 6 is the first number past the end.
        QTest::newRow("out of range") << QStringList{QStringLiteral("--merge"), QStringLiteral("2"), QStringLiteral("6")};
        QTest::newRow("negative") << QStringList{QStringLiteral("--merge"), QStringLiteral("-1"), QStringLiteral("1")};
        QTest::newRow("not a number") << QStringList{QStringLiteral("--merge"), QStringLiteral("x"), QStringLiteral("2")};
        QTest::newRow("same contact") << QStringList{QStringLiteral("--merge"), QStringLiteral("1"), QStringLiteral("1")};
        QTest::newRow("removed twice") << QStringList{QStringLiteral("--merge"), QStringLiteral("2"), QStringLiteral("1"),
                                                      QStringLiteral("--merge"), QStringLiteral("0"), QStringLiteral("1")};
        // The first pair is valid by itself, so an unchanged file means that no pair is saved
        // unless all of them are accepted.
        QTest::newRow("second pair bad") << QStringList{QStringLiteral("--merge"), QStringLiteral("2"), QStringLiteral("1"),
                                                        QStringLiteral("--merge"), QStringLiteral("3"), QStringLiteral("99")};
        // run() appends --settings, so what follows the 2 here is an option name instead of a
        // second number.
        QTest::newRow("missing number") << QStringList{QStringLiteral("--merge"), QStringLiteral("2")};
        QTest::newRow("unknown option") << QStringList{QStringLiteral("--fusion")};
        QTest::newRow("unknown country") << QStringList{QStringLiteral("--country"), QStringLiteral("Atlantide")};
    }

    void refusalsLeaveTheFileUntouched()
    {
        QFETCH(QStringList, args);
        const QByteArray before = TestFiles::read(m_file);
        const Run r = run(QStringList{m_file} + args);
        QCOMPARE(r.exitCode, 2);
        QVERIFY(!r.err.isEmpty());
        QVERIFY(r.out.isEmpty());
        QCOMPARE(TestFiles::read(m_file), before);
    }

    void unreadableFile()
    {
        QFile bad(m_dir.filePath(QStringLiteral("bad.zka")));
        QVERIFY(bad.open(QIODevice::WriteOnly));
        bad.write("not a contact file");
        bad.close();
        const Run r = run({bad.fileName()});
        QCOMPARE(r.exitCode, 1);
        QVERIFY(r.err.contains(QStringLiteral("bad.zka")));
        const Run missing = run({m_dir.filePath(QStringLiteral("absent.zka"))});
        QCOMPARE(missing.exitCode, 1);
    }

    void homeCountryOption()
    {
        // Read as German numbers, the French mobile written nationally no longer meets its
        // international form: only the last digits do, with the same name.
        const Run r = run({m_file, QStringLiteral("--country"), QStringLiteral("Allemagne")});
        QCOMPARE(r.exitCode, 0);
        QVERIFY2(r.out.contains(QStringLiteral("#1 = #2 : Même nom et prénom; Téléphone semblable : 06 12 34 56 78")),
                 qPrintable(r.out));
    }
};

// The class is declared in a .cpp file, so its moc output has to be included after it for the
// meta-object to be built.
ZORVIK_TEST_GUILESS_MAIN(TestCliDuplicates)
#include "tst_cli_duplicates.moc"
