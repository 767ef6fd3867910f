/*
 * Checks the reading and writing of address book CSV in the Outlook and Google layouts. Headers
 * are first matched to a layout, then one fixture file per layout is read and its contacts
 * compared field by field. The round trip goes the other way: a contact with many fields filled is
 * saved, read by Python's csv module as an independent witness, and read back into a second
 * document. The helpers turn phones, addresses and list memberships into plain strings, so that
 * one comparison covers type, value and order.
 */
#include "interchange_helper.h"

#include "TestFiles.h"

#include "data/ContactDocument.h"
#include "interchange/AddressBookCsv.h"

#include <QJsonArray>
#include <QTemporaryDir>
#include <QtTest>
#include "TestMain.h"

namespace {

using AddressBookCsv::Layout;

// ZORVIK_TEST_DIR has to be a string literal, since it is joined to the slash at compile time.
QByteArray fixture(const char* name)
{
    return TestFiles::read(QStringLiteral(ZORVIK_TEST_DIR "/") + QLatin1String(name));
}

// The read context gives readers the two test countries and the envelope format DL, which
// importsOutlookFixture expects to find on each postal address.
AddressBookCsv::ReadContext context()
{
    AddressBookCsv::ReadContext c;
    c.countries = testCountries();
    c.defaultEnvelopeFormat = QStringLiteral("DL");
    return c;
}

// Each phone becomes type:number, for example 3:06 12 34 56 78, in the contact's own order.
// Comparing two such lists therefore also compares the order, unless the caller sorts them first.
QStringList phones(const CAbonne& c)
{
    QStringList out;
    for (const CTelephone& p : c.phones)
        out.append(QStringLiteral("%1:%2").arg(p.type).arg(p.number));
    return out;
}

// Keeps one address type and appends the country id only when it is set: text ending in 75001
// Paris with country 33 becomes 75001 Paris|33. A missing suffix thus shows that no country was
// recognised.
QStringList addresses(const CAbonne& c, quint16 type)
{
    QStringList out;
    for (const CAdresse& a : c.addresses) {
        if (a.type == type)
            out.append(a.countryId != 0 ? a.text + QStringLiteral("|%1").arg(a.countryId) : a.text);
    }
    return out;
}

// Names come in the order of document.lists, whatever order the contact's cell gave them in, so
// the expected values must follow the document.
QStringList listNames(const ContactDocument& document, const CAbonne& c)
{
    QStringList out;
    for (const CListe& list : document.lists) {
        if (c.isMemberOf(list.bit))
            out.append(list.name);
    }
    return out;
}

// Returns the first match as a pointer into the given list, or nullptr. The pointer holds only
// while that list lives unchanged, so callers pass the contacts of a named result, not of a
// temporary.
const CAbonne* byName(const QList<CAbonne>& contacts, const QString& name)
{
    for (const CAbonne& c : contacts) {
        if (c.name == name)
            return &c;
    }
    return nullptr;
}

// A contact with something in every column both layouts know.
CAbonne fullContact()
{
    CAbonne c = makeContact(QStringLiteral("Lefèvre"), QStringLiteral("Hélène"));
    c.civility = QStringLiteral("Mme");
    // Quotes and a comma in one value make the writer both quote the cell and double the inner
    // quotes. The notes below add a line break.
    c.company = QStringLiteral("Café \"Le Zinc\", Paris");
    c.service = QStringLiteral("Ventes");
    c.profession = QStringLiteral("Directrice");
    c.notes = QStringLiteral("Première ligne\r\nseconde, avec \"guillemets\"");
    CDateNaissance birth;
    birth.date = Dates::make(5, 3, 1970);
    c.dates = {birth};
    // The order of the two e-mail addresses matters: roundTrip expects the first one in the
    // layout's first e-mail column.
    c.addresses = {makeAddress(CAdresse::Email, QStringLiteral("helene@exemple.fr")),
                   makeAddress(CAdresse::Email, QStringLiteral("h@travail.fr")),
                   makeAddress(CAdresse::Work, QStringLiteral("12 rue des Lilas\r\nBât. B\r\n75001 Paris"), {}, 33),
                   makeAddress(CAdresse::Home, QStringLiteral("3 avenue Louise\r\n1050 Ixelles"), {}, 32),
                   makeAddress(CAdresse::Web, QStringLiteral("https://zinc.example"))};
    c.phones = {makePhone(CTelephone::Work, QStringLiteral("01 40 00 00 01")),
                makePhone(CTelephone::Mobile, QStringLiteral("06 12 34 56 78")),
                makePhone(CTelephone::Fax, QStringLiteral("01 40 00 00 02")),
                makePhone(CTelephone::Home, QStringLiteral("01 99 00 00 00"))};
    // 3 is 1 | 2, membership of both lists that roundTrip puts in its document. Changing those
    // bits means changing this mask too.
    c.listsMask = 3;
    return c;
}

} // namespace

class TestAddressBookCsv : public QObject
{
    Q_OBJECT

private slots:
    // The layout column holds the enum value as an int, with -1 standing for an empty optional.
    // The rows show that first and last name are not enough for a match: another column of the
    // layout, such as Home Street or E-mail 1 - Value, has to be there.
    void recognisesHeaders_data()
    {
        QTest::addColumn<QStringList>("header");
        QTest::addColumn<int>("layout"); // -1: neither
        QTest::newRow("outlook") << QStringList{"First Name", "Last Name", "E-mail Address", "Business Phone"} << 0;
        QTest::newRow("outlook, home only") << QStringList{"First Name", "Last Name", "Home Street", "Home City"} << 0;
        QTest::newRow("google") << QStringList{"Name", "Given Name", "Family Name", "E-mail 1 - Value"} << 1;
        // This header shares First Name and Last Name with Outlook, so the numbered e-mail and
        // phone columns must decide for Google.
        QTest::newRow("newer google") << QStringList{"First Name", "Last Name", "E-mail 1 - Value", "Phone 1 - Value"} << 1;
        QTest::newRow("own French labels") << QStringList{"Nom de l'abonné", "Prénom de l'abonné"} << -1;
        QTest::newRow("names only") << QStringList{"First Name", "Last Name"} << -1;
    }
    void recognisesHeaders()
    {
        QFETCH(QStringList, header);
        QFETCH(int, layout);
        const std::optional<Layout> found = AddressBookCsv::recognise(header);
        QCOMPARE(found ? int(*found) : -1, layout);
    }

    void importsOutlookFixture()
    {
        ContactDocument document;
        const AddressBookCsv::ReadResult read = AddressBookCsv::read(fixture("outlook_contacts.csv"), document, context());
        // Comparing optionals rather than their contents makes an unrecognised header fail the
        // test instead of dereferencing an empty value.
        QCOMPARE(read.layout, std::optional<Layout>(Layout::Outlook));
        QCOMPARE(read.contacts.size(), 3);
        const CAbonne* helene = byName(read.contacts, QStringLiteral("Lefèvre"));
        // QVERIFY leaves the test function on failure, so the dereferences below are not reached
        // with a null pointer.
        QVERIFY(helene);
        QCOMPARE(helene->firstName, QStringLiteral("Hélène"));
        QCOMPARE(helene->civility, QStringLiteral("Mme"));
        QCOMPARE(helene->company, QStringLiteral("Café \"Le Zinc\""));
        QCOMPARE(helene->service, QStringLiteral("Ventes"));
        QCOMPARE(helene->profession, QStringLiteral("Directrice"));
        QCOMPARE(helene->notes, QStringLiteral("Première ligne\r\nseconde ligne, avec virgule"));
        QCOMPARE(addresses(*helene, CAdresse::Email), (QStringList{"helene@exemple.fr", "h.lefevre@travail.fr"}));
        QCOMPARE(addresses(*helene, CAdresse::Web), QStringList{"https://zinc.example"});
        // The country is no longer a line of the text: it has become id 33, shown by the suffix.
        QCOMPARE(addresses(*helene, CAdresse::Work), QStringList{"12 rue des Lilas\r\nBât. B\r\n75001 Paris|33"});
        // Only postal addresses carry an envelope format and a first line, the latter made of the
        // name followed by the first name. E-mail and web addresses are passed over.
        for (const CAdresse& a : helene->addresses) {
            if (a.isPostal()) {
                QCOMPARE(a.envelopeFormat, QStringLiteral("DL"));
                QCOMPARE(a.firstLine, QStringLiteral("Lefèvre Hélène"));
            }
        }
        QCOMPARE(phones(*helene), (QStringList{"2:01 40 00 00 01", "3:06 12 34 56 78", "5:01 40 00 00 02"}));
        QCOMPARE(helene->dates.size(), 1);
        QCOMPARE(helene->dates[0].date, Dates::make(5, 3, 1970));
        // The document began without lists, so finding these names also proves that the read
        // created them.
        QCOMPARE(listNames(document, *helene), (QStringList{"Amis", "Clients"}));

        const CAbonne* john = byName(read.contacts, QStringLiteral("Smith"));
        QVERIFY(john);
        // United States is not in the test country table, so it stays as the last line of the text
        // and no id is appended. Nothing of the address is lost.
        QCOMPARE(addresses(*john, CAdresse::Home), QStringList{"742 Evergreen Terrace\r\nSpringfield, IL 62704\r\nUnited States"});
        QCOMPARE(phones(*john), QStringList{"1:+1 217 555 0100"});
        QCOMPARE(listNames(document, *john), QStringList{"Clients"});
        // A record with a company only is named after it.
        QVERIFY(byName(read.contacts, QStringLiteral("Sans Nom SA")));
    }

    void importsGoogleFixture()
    {
        ContactDocument document;
        const AddressBookCsv::ReadResult read = AddressBookCsv::read(fixture("google_contacts.csv"), document, context());
        QCOMPARE(read.layout, std::optional<Layout>(Layout::Google));
        QCOMPARE(read.contacts.size(), 2);
        const CAbonne* jerome = byName(read.contacts, QStringLiteral("Martin"));
        QVERIFY(jerome);
        QCOMPARE(jerome->firstName, QStringLiteral("Jérôme"));
        QCOMPARE(jerome->civility, QStringLiteral("M."));
        QCOMPARE(jerome->company, QStringLiteral("ACME"));
        QCOMPARE(jerome->profession, QStringLiteral("Ingénieur"));
        QCOMPARE(jerome->service, QStringLiteral("R&D"));
        QCOMPARE(jerome->notes, QStringLiteral("Note sur\r\ndeux lignes"));
        QCOMPARE(addresses(*jerome, CAdresse::Email), (QStringList{"jerome@exemple.fr", "jm@travail.fr"}));
        QCOMPARE(addresses(*jerome, CAdresse::Home), QStringList{"12 rue de l'Église\r\n42000 Saint-Étienne|33"});
        QCOMPARE(phones(*jerome), (QStringList{"3:06 11 22 33 44", "5:04 77 00 00 00"}));
        QCOMPARE(listNames(document, *jerome), QStringList{"Famille"});
        // value(0) gives a default date entry when the list is empty, so a missing birthday fails
        // the comparison instead of going out of range.
        QCOMPARE(jerome->dates.value(0).date, Dates::make(24, 12, 1985));
        // A record holding an e-mail address only is named after it; system groups are no lists.
        QVERIFY(byName(read.contacts, QStringLiteral("contact@nobody.example")));
        QCOMPARE(document.lists.size(), 1);
    }

    void notALayout()
    {
        ContactDocument document;
        const AddressBookCsv::ReadResult read
            = AddressBookCsv::read("Nom de l'abonn\xC3\xA9,Pr\xC3\xA9nom\r\nDupont,Jean\r\n", document, context());
        // French column names belong to neither layout. The read then reports no layout and
        // returns no contacts, even though a data record follows the header.
        QVERIFY(!read.layout);
        QVERIFY(read.contacts.isEmpty());
    }

    // Each layout written by the program reads back into the same contact, and Python's csv
    // module (as spreadsheets) finds the layout's columns with line breaks kept inside cells.
    void roundTrip_data()
    {
        QTest::addColumn<int>("layout");
        QTest::addColumn<QString>("emailColumn");
        QTest::newRow("outlook") << int(Layout::Outlook) << QStringLiteral("E-mail Address");
        QTest::newRow("google") << int(Layout::Google) << QStringLiteral("E-mail 1 - Value");
    }
    void roundTrip()
    {
        QFETCH(int, layout);
        QFETCH(QString, emailColumn);
        ContactDocument document;
        // The comma in the second list name is the hard case: taken as a separator it would yield
        // two lists, and the checks on the mask and the list count at the end would fail.
        document.lists = {CListe{QStringLiteral("Amis"), 1}, CListe{QStringLiteral("Clients, grands"), 2}};
        document.contacts = {fullContact(), makeContact(QStringLiteral("Seul"), QString())};

        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("out.csv"));
        // {0, 1} are positions in document.contacts, in the order they are written; 0 is the
        // result expected for a successful save.
        QCOMPARE(AddressBookCsv::save(path, Layout(layout), document, {0, 1}, testCountries()), 0);
        const QByteArray bytes = TestFiles::read(path);
        QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));

        // newline='' keeps Python from turning CR LF into LF, which the exact comparison of the
        // notes needs. utf-8-sig removes the byte order mark, which would otherwise become part of
        // the first column's name.
        const QJsonDocument json = runPython(QStringLiteral(
            "import csv, json, sys\n"
            "with open(sys.argv[1], newline='', encoding='utf-8-sig') as f:\n"
            "    print(json.dumps(list(csv.DictReader(f))))\n"), {path});
        // If the script failed, runPython gave an empty document, the array is empty and the size
        // check stops the test before rows[0] is used.
        const QJsonArray rows = json.array();
        QCOMPARE(rows.size(), 2);
        const QJsonObject first = rows[0].toObject();
        QCOMPARE(first[emailColumn].toString(), QStringLiteral("helene@exemple.fr"));
        QCOMPARE(first[u"Notes"].toString(), fullContact().notes);

        ContactDocument back;
        // The lists are copied first so that their names already have bits. The masks can then be
        // compared directly, because the reader has existing lists to match.
        back.lists = document.lists;
        const AddressBookCsv::ReadResult read = AddressBookCsv::read(bytes, back, context());
        QCOMPARE(read.layout, std::optional<Layout>(Layout(layout)));
        QCOMPARE(read.contacts.size(), 2);
        const CAbonne& c = read.contacts[0];
        const CAbonne original = fullContact();
        QCOMPARE(c.name, original.name);
        QCOMPARE(c.firstName, original.firstName);
        QCOMPARE(c.civility, original.civility);
        QCOMPARE(c.company, original.company);
        QCOMPARE(c.service, original.service);
        QCOMPARE(c.profession, original.profession);
        QCOMPARE(c.notes, original.notes);
        QCOMPARE(c.dates.value(0).date, original.dates[0].date);
        QCOMPARE(addresses(c, CAdresse::Email), addresses(original, CAdresse::Email));
        QCOMPARE(addresses(c, CAdresse::Web), addresses(original, CAdresse::Web));
        QCOMPARE(addresses(c, CAdresse::Work), addresses(original, CAdresse::Work));
        QCOMPARE(addresses(c, CAdresse::Home), addresses(original, CAdresse::Home));
        // Phones are compared without regard to order: both lists are sorted copies, since the
        // layout's columns need not follow the order in fullContact. Addresses are compared per
        // type and keep theirs.
        QStringList expectedPhones = phones(original);
        QStringList gotPhones = phones(c);
        expectedPhones.sort();
        gotPhones.sort();
        QCOMPARE(gotPhones, expectedPhones);
        QCOMPARE(c.listsMask, original.listsMask);
        // Still two lists: both names were matched to existing ones and none was added or split.
        QCOMPARE(back.lists.size(), 2);
        // A contact with nothing but a name survives too, and the records keep the order in which
        // they were saved.
        QCOMPARE(read.contacts[1].name, QStringLiteral("Seul"));
    }
};

ZORVIK_TEST_GUILESS_MAIN(TestAddressBookCsv)
#include "tst_addressbookcsv.moc"
