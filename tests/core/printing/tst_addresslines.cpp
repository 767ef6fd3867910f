/*
 * Checks how a postal address moves between the lines of an envelope and the seven parts of a
 * vCard ADR property. The first test splits address lines into parts, sends a contact through two
 * card writers, reads each card back and prints the envelope block again. The second starts from
 * ADR values as other programs write them and checks the lines and country number that come out.
 * Both share one small country table, handed to the reader, the writers and the composer as a
 * lookup, so names and numbers are matched the same way throughout.
 */
#include "data/CAbonne.h"
#include "data/Collation.h"
#include "data/ContactDocument.h"
#include "interchange/CountryLookup.h"
#include "interchange/PostalAddress.h"
#include "interchange/Vcard30Writer.h"
#include "interchange/VcardReader.h"
#include "interchange/VcardWriter.h"
#include "printing/AddressComposer.h"

#include <QtTest>
#include "TestMain.h"

namespace {

// Countries by the numbers of the shipped table (ISO 3166).
const QList<QPair<qint32, QString>> Table = {
    {250, QStringLiteral("France")},   {826, QStringLiteral("Royaume-Uni")}, {840, QStringLiteral("États-Unis")},
    {276, QStringLiteral("Allemagne")}, {528, QStringLiteral("Pays-Bas")},   {124, QStringLiteral("Canada")},
    {756, QStringLiteral("Suisse")},    {56, QStringLiteral("Belgique")},     {36, QStringLiteral("Australie")},
};

// The two functions capture nothing, since Table is a constant at namespace scope and outlives
// them.
CountryLookup countries()
{
    CountryLookup lookup;
    lookup.nameOf = [](qint32 id) {
        for (const auto& [known, name] : Table) {
            if (known == id)
                return name;
        }
        // An unknown number gives an empty name. 0 is not in the table, so it counts as unknown
        // too.
        return QString();
    };
    lookup.idOf = [](const QString& name) {
        for (const auto& [id, known] : Table) {
            // Collation decides the match rather than ==, because a card may carry the name in
            // capitals: the rows with FRANCE must find France and give 250.
            if (Collation::compare(known, name) == 0)
                return id;
        }
        // 0 means that no country was found, and the test rows use it in the same sense.
        return 0;
    };
    return lookup;
}

CAdresse address(const QString& text, qint32 countryId)
{
    CAdresse a;
    a.type = CAdresse::Home;
    a.text = text;
    a.countryId = countryId;
    return a;
}

// Reads the first contact of a card into a document of its own, so nothing carries over from one
// card to the next. A negative index means that no contact was read; a default-built one is
// returned then, instead of indexing the list with it.
CAbonne readCard(const QByteArray& card)
{
    ContactDocument document;
    VcardImportContext context;
    context.countries = countries();
    const int index = VcardReader(context).importFirstCard(card, document);
    return index >= 0 ? document.contacts[index] : CAbonne();
}

// Joins the lines with CR LF, the break that address texts use, and puts none after the last line.
// The literals are taken as UTF-8 so that accents survive.
QString lines(std::initializer_list<const char*> list)
{
    QStringList out;
    for (const char* line : list)
        out.append(QString::fromUtf8(line));
    return out.join(QLatin1String("\r\n"));
}

} // namespace

// Each test takes its rows from the function of the same name ending in _data. QFETCH finds a
// column by its name and type, so a column and its QFETCH have to change together.
class TestAddressLines : public QObject
{
    Q_OBJECT

private slots:
    // An address kept as lines: its ADR parts, and the envelope it prints as once it has gone
    // out as a vCard 3.0 and come back.
    void linesToPartsAndBack_data()
    {
        // Values are streamed in the order of the columns. The parts are compared as a whole list,
        // so an empty part still needs its empty string to keep the later ones in place.
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("country");
        QTest::addColumn<QStringList>("parts"); // box, extended, street, locality, region, code, country
        QTest::addColumn<QString>("envelope");   // the address text after the round trip

        QTest::newRow("Paris") << lines({"12 rue des Lilas", "75001 PARIS"}) << 250
                               << QStringList{"", "", "12 rue des Lilas", "PARIS", "", "75001", "France"}
                               << lines({"12 rue des Lilas", "75001 PARIS"});
        QTest::newRow("town in small letters") << lines({"12 rue des Lilas", "69003 Lyon"}) << 250
                                               << QStringList{"", "", "12 rue des Lilas", "Lyon", "", "69003", "France"}
                                               << lines({"12 rue des Lilas", "69003 Lyon"});
        // The BP line stays in the street part, among lines joined by a bare line feed, and the
        // box part stays empty. That keeps the four lines in their order on the way back.
        QTest::newRow("BP and CEDEX") << lines({"Résidence les Pins", "Bâtiment B", "3 allée Verte", "BP 12",
                                                "13601 AIX-EN-PROVENCE CEDEX 1"})
                                      << 250
                                      << QStringList{"", "", "Résidence les Pins\nBâtiment B\n3 allée Verte\nBP 12",
                                                     "AIX-EN-PROVENCE CEDEX 1", "", "13601", "France"}
                                      << lines({"Résidence les Pins", "Bâtiment B", "3 allée Verte", "BP 12",
                                                "13601 AIX-EN-PROVENCE CEDEX 1"});
        // The last line is taken as the country although no number is set. After the round trip it
        // has left the text, and the address holds 250 instead.
        QTest::newRow("country written as text") << lines({"5 place Bellecour", "69002 LYON", "FRANCE"}) << 0
                                                 << QStringList{"", "", "5 place Bellecour", "LYON", "", "69002", "FRANCE"}
                                                 << lines({"5 place Bellecour", "69002 LYON"});
        QTest::newRow("Berlin") << lines({"Unter den Linden 77", "10117 Berlin"}) << 276
                                << QStringList{"", "", "Unter den Linden 77", "Berlin", "", "10117", "Allemagne"}
                                << lines({"Unter den Linden 77", "10117 Berlin"});
        // The letters before the digits belong to the code, so CH-1204 must come back unchanged.
        QTest::newRow("Swiss with letters") << lines({"Rue du Rhône 1", "CH-1204 Genève"}) << 756
                                            << QStringList{"", "", "Rue du Rhône 1", "Genève", "", "CH-1204", "Suisse"}
                                            << lines({"Rue du Rhône 1", "CH-1204 Genève"});
        QTest::newRow("Amsterdam") << lines({"Damrak 1", "1012 LG Amsterdam"}) << 528
                                   << QStringList{"", "", "Damrak 1", "Amsterdam", "", "1012 LG", "Pays-Bas"}
                                   << lines({"Damrak 1", "1012 LG Amsterdam"});
        // Here the code ends the line: IL becomes the region and the comma is dropped from the
        // parts, then put back on the envelope.
        QTest::newRow("Springfield") << lines({"742 Evergreen Terrace", "Springfield, IL 62704"}) << 840
                                     << QStringList{"", "", "742 Evergreen Terrace", "Springfield", "IL", "62704", "États-Unis"}
                                     << lines({"742 Evergreen Terrace", "Springfield, IL 62704"});
        QTest::newRow("Ottawa") << lines({"111 Wellington St", "Ottawa ON K1A 0A9"}) << 124
                                << QStringList{"", "", "111 Wellington St", "Ottawa", "ON", "K1A 0A9", "Canada"}
                                << lines({"111 Wellington St", "Ottawa ON K1A 0A9"});
        QTest::newRow("Sydney") << lines({"1 Macquarie St", "SYDNEY NSW 2000"}) << 36
                                << QStringList{"", "", "1 Macquarie St", "SYDNEY", "NSW", "2000", "Australie"}
                                << lines({"1 Macquarie St", "SYDNEY NSW 2000"});
        // The code has a line to itself, so the town is found one line further up.
        QTest::newRow("London") << lines({"10 Downing Street", "LONDON", "SW1A 2AA"}) << 826
                                << QStringList{"", "", "10 Downing Street", "LONDON", "", "SW1A 2AA", "Royaume-Uni"}
                                << lines({"10 Downing Street", "LONDON", "SW1A 2AA"});
        QTest::newRow("no code") << lines({"Le Bourg", "Saint-Martin"}) << 250
                                 << QStringList{"", "", "Le Bourg", "Saint-Martin", "", "", "France"}
                                 << lines({"Le Bourg", "Saint-Martin"});
        // A single line is the street, not the town, even though the last line is where a town is
        // looked for in the other rows.
        QTest::newRow("one line") << lines({"Chez Paul"}) << 0 << QStringList{"", "", "Chez Paul", "", "", "", ""}
                                  << lines({"Chez Paul"});
        QTest::newRow("unknown country, code first") << lines({"1 rue Haute", "1000 Bruxelles"}) << 0
                                                     << QStringList{"", "", "1 rue Haute", "Bruxelles", "", "1000", ""}
                                                     << lines({"1 rue Haute", "1000 Bruxelles"});
        // Only the last line may give the code: 1200 opens the street line and must stay there.
        QTest::newRow("street number like a code") << lines({"1200 route de Lyon", "38200 VIENNE"}) << 250
                                                   << QStringList{"", "", "1200 route de Lyon", "VIENNE", "", "38200", "France"}
                                                   << lines({"1200 route de Lyon", "38200 VIENNE"});
    }
    void linesToPartsAndBack()
    {
        QFETCH(QString, text);
        QFETCH(int, country);
        QFETCH(QStringList, parts);
        QFETCH(QString, envelope);

        const CAdresse original = address(text, country);
        QCOMPARE(PostalAddress::fromAddress(original, countries()).list(), parts);

        CAbonne contact;
        contact.name = QStringLiteral("Martin");
        contact.firstName = QStringLiteral("Léa");
        contact.addresses = {original};
        const VcardExportOptions options = Vcard30Writer::fullOptions();
        // Both writers have to give a card that reads back to the same address, so the checks
        // below run once for each.
        for (const QByteArray& card : {Vcard30Writer(options, countries()).card(contact),
                                       VcardWriter(options, countries()).card(contact)}) {
            const CAbonne back = readCard(card);
            QCOMPARE(back.addresses.size(), 1);
            const CAdresse& a = back.addresses[0];
            QCOMPARE(a.text, envelope);
            // Without a number the expected one comes from the country part: FRANCE gives 250,
            // while an empty part stays at 0.
            const qint32 expectedCountry = country != 0 ? country : countries().id(parts[6]);
            QCOMPARE(a.countryId, expectedCountry);
            // The composer receives the address without its contact, so the name line has to be in
            // the address that was read.
            QCOMPARE(AddressComposer::envelopeBlock(a, countries()), QStringLiteral("Martin Léa\r\n") + envelope);
        }
    }

    // Standard ADR values other programs write: the envelope lines they print as.
    void importedPartsPrintInPostalOrder_data()
    {
        QTest::addColumn<QByteArray>("adr");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("country");
        QTest::newRow("Saint-Étienne") << QByteArray("ADR;TYPE=HOME:;;12 rue de l'Église;Saint-Étienne;;42000;France")
                                       << lines({"12 rue de l'Église", "42000 Saint-Étienne"}) << 250;
        // The box is printed after the street and before the town line, while the extended part
        // comes first.
        QTest::newRow("box and extended") << QByteArray("ADR:BP 12;Bâtiment C;4 rue Neuve;LILLE CEDEX;;59000;FRANCE")
                                          << lines({"Bâtiment C", "4 rue Neuve", "BP 12", "59000 LILLE CEDEX"}) << 250;
        // The doubled backslash puts a backslash and an n in the card, the vCard escape for a line
        // break inside a value.
        QTest::newRow("street on two lines") << QByteArray("ADR:;;Appt 4\\n8 rue Pasteur;Nantes;;44000;France")
                                             << lines({"Appt 4", "8 rue Pasteur", "44000 Nantes"}) << 250;
        QTest::newRow("United States") << QByteArray("ADR;TYPE=WORK:;;1600 Amphitheatre Pkwy;Mountain View;CA;94043;États-Unis")
                                       << lines({"1600 Amphitheatre Pkwy", "Mountain View, CA 94043"}) << 840;
        QTest::newRow("United Kingdom") << QByteArray("ADR:;;221B Baker Street;London;;NW1 6XE;Royaume-Uni")
                                        << lines({"221B Baker Street", "London", "NW1 6XE"}) << 826;
        // With no number for Italia, the region and the country each keep a line of their own in
        // the text.
        QTest::newRow("country outside the table")
            << QByteArray("ADR:;;Via Roma 1;Roma;RM;00184;Italia") << lines({"Via Roma 1", "00184 Roma", "RM", "Italia"}) << 0;
        QTest::newRow("former one-line-per-part card")
            << QByteArray("ADR:;;Résidence A;12 rue Haute;BP 5;75001 PARIS;France")
            << lines({"Résidence A", "12 rue Haute", "BP 5", "75001 PARIS"}) << 250;
    }
    void importedPartsPrintInPostalOrder()
    {
        QFETCH(QByteArray, adr);
        QFETCH(QString, text);
        QFETCH(int, country);
        const CAbonne contact = readCard("BEGIN:VCARD\r\nVERSION:3.0\r\nN:Martin;Léa\r\n" + adr + "\r\nEND:VCARD\r\n");
        QCOMPARE(contact.addresses.size(), 1);
        CAdresse a = contact.addresses[0];
        QCOMPARE(a.text, text);
        QCOMPARE(a.countryId, country);
        // Asks for the country as a closing line in capitals, which the block then adds below the
        // text.
        a.countryAtEnd = CAdresse::Capitals;
        const QString countryLine = country != 0 ? QStringLiteral("\r\n") + AddressComposer::capitals(countries().name(country)) : QString();
        // With no known country the block still ends in a line break, followed by an empty country
        // line.
        QCOMPARE(AddressComposer::envelopeBlock(a, countries()),
                 QStringLiteral("Martin Léa\r\n") + text + (country != 0 ? countryLine : QStringLiteral("\r\n")));
    }
};

// The class is declared in a .cpp file, so the moc output has to be included here, below it.
ZORVIK_TEST_GUILESS_MAIN(TestAddressLines)
#include "tst_addresslines.moc"
