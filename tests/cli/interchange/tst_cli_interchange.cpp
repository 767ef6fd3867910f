/*
 * Runs the command line program on a contact file written once in a temporary directory, and
 * checks the bytes of its vCard 3.0 and CSV exports. Each export is then read back: the cards in
 * process by VcardReader, the CSV by a second run that imports it into a new contact file. The
 * names hold accented Latin and Greek letters, so an encoding lost on the way shows up as a
 * mismatch.
 */
#include "CliRunner.h"
#include "TestFiles.h"

#include "data/ContactFile.h"
#include "interchange/VcardReader.h"

#include "ContactBuilder.h"
#include "TestMain.h"
#include <QTemporaryDir>
#include <QTest>

namespace {

} // namespace

// The forms of today's address books from the command line: one multi-card vCard 3.0 file and
// comma-separated values.
class TestCliInterchange : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString m_file;

private slots:
    void initTestCase()
    {
        ContactDocument document;
        document.insertContact(ContactBuilder(QStringLiteral("Müller"), QStringLiteral("Éloïse"))
                                   .email(QStringLiteral("e@x.de")));
        document.insertContact(ContactBuilder(QStringLiteral("Παπαδοπούλου"), QStringLiteral("Ζωή"))
                                   .email(QStringLiteral("z@x.gr")));
        // Has no address on purpose: the vCard export leaves it out unless --without-email is
        // given, hence 2 or 3 cards. The checks below count on the Greek name coming last,
        // although it is inserted second.
        document.insertContact(ContactBuilder(QStringLiteral("Sans"), QStringLiteral("Courriel")));
        m_file = m_dir.filePath(QStringLiteral("carnet.zka"));
        QCOMPARE(ContactFile::save(m_file, document), ContactFile::Result::Ok);
    }

    void oneVcard30File_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<int>("cards");
        QTest::newRow("those with e-mail") << QStringList() << 2;
        QTest::newRow("every contact") << QStringList{QStringLiteral("--without-email")} << 3;
    }
    void oneVcard30File()
    {
        QFETCH(QStringList, options);
        QFETCH(int, cards);
        const QString target = m_dir.filePath(QStringLiteral("tous"));
        // Both rows export to the same target, and the command adds the .vcf itself. Removing the
        // file keeps a row from reading the cards of the row before.
        QFile::remove(target + QStringLiteral(".vcf"));
        const CliRun run = runCli(QStringList{QStringLiteral("export-vcard"), m_file, target, QStringLiteral("--one-file")}
                                  + options);
        QCOMPARE(run.exitCode, 0);
        QVERIFY2(run.out.contains(QStringLiteral("%1 carte(s)").arg(cards)), qPrintable(run.out));
        const QByteArray bytes = TestFiles::read(target + QStringLiteral(".vcf"));
        QCOMPARE(bytes.count("VERSION:3.0\r\n"), cards);
        ContactDocument back;
        QCOMPARE(VcardReader(VcardImportContext{}).importAllCards(bytes, back), cards);
        QCOMPARE(back.contacts[0].name, QStringLiteral("Müller"));
        QCOMPARE(back.contacts[0].firstName, QStringLiteral("Éloïse"));
        QCOMPARE(back.contacts.last().name, QStringLiteral("Παπαδοπούλου"));
        QCOMPARE(back.contacts.last().firstName, QStringLiteral("Ζωή"));
    }

    void csvOutAndIn()
    {
        const QString csv = m_dir.filePath(QStringLiteral("carnet"));
        const QStringList fields{QStringLiteral("--fields"), QStringLiteral("name,firstname,email")};
        CliRun run = runCli(QStringList{QStringLiteral("export-text"), m_file, csv, QStringLiteral("--csv")} + fields);
        QCOMPARE(run.exitCode, 0);
        const QByteArray bytes = TestFiles::read(csv + QStringLiteral(".csv"));
        // The file begins with the UTF-8 byte order mark, and the names are compared as raw bytes,
        // ü being C3 BC.
        QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));
        QVERIFY(bytes.contains("M\xC3\xBCller,\xC3\x89lo\xC3\xAFse,e@x.de\r\n"));

        // No such file exists yet: the import has to create it.
        const QString copy = m_dir.filePath(QStringLiteral("copie.zka"));
        run = runCli(QStringList{QStringLiteral("import-text"), copy, csv + QStringLiteral(".csv"), QStringLiteral("--csv")}
                     + fields);
        QCOMPARE(run.exitCode, 0);
        // The space after the digit keeps a count such as 30 from passing for 3.
        QVERIFY2(run.out.startsWith(QStringLiteral("3 ")), qPrintable(run.out));
        ContactDocument back;
        QCOMPARE(ContactFile::load(copy, back), ContactFile::Result::Ok);
        QCOMPARE(back.contacts.size(), 3);
        QCOMPARE(back.contacts[0].name, QStringLiteral("Müller"));
        QCOMPARE(back.contacts[0].addresses.size(), 1);
        QCOMPARE(back.contacts[2].firstName, QStringLiteral("Ζωή"));
    }
};

ZORVIK_TEST_GUILESS_MAIN(TestCliInterchange)
#include "tst_cli_interchange.moc"
