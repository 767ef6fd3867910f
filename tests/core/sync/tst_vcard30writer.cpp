/*
 * Writes contacts with Vcard30Writer, parses the bytes with VcardReader and compares the result
 * with the source contact. countries() and richContact() supply the data, and readBack() closes
 * the loop for a single card. Where reading back could hide a mistake, such as line length, UID,
 * omitted properties or the place of extra lines, the tests look at the raw bytes instead. Each
 * test builds its own contacts and writer, so the tests can run in any order.
 */
#include "data/CAbonne.h"
#include "data/ContactDocument.h"
#include "interchange/TextCoding.h"
#include "interchange/Vcard30Writer.h"
#include "interchange/VcardReader.h"

#include <QSet>
#include <QtTest>
#include "TestMain.h"

// The 3.0 writer is checked by what matters: what the program's own reader gets back, and the
// rules of the format other address books rely on (UTF-8, escaping, folding, UID).
class tst_Vcard30Writer : public QObject
{
    Q_OBJECT

private slots:
    void fullContactReadsBack();
    void textsReadBackExactly_data();
    void textsReadBackExactly();
    void foldingKeepsLinesShortAndCharactersWhole();
    void uidIsKeptOrCreated();
    void manyCardsInOneFile();
    void optionsLeaveFieldsOut();
    void extraLinesAreWrittenBeforeEnd();
};

namespace {

// Lookup in both directions for two countries. An unknown id gives an empty name and an unknown
// name gives 0. Tests that compare countryId pass it to both writer and reader, so that 33 can
// leave as a name and return as 33.
CountryLookup countries()
{
    CountryLookup lookup;
    lookup.nameOf = [](qint32 id) { return id == 33 ? QStringLiteral("France") : id == 49 ? QStringLiteral("Allemagne") : QString(); };
    lookup.idOf = [](const QString& name) {
        return name.compare(QLatin1String("France"), Qt::CaseInsensitive) == 0 ? 33
            : name.compare(QLatin1String("Allemagne"), Qt::CaseInsensitive) == 0 ? 49 : 0;
    };
    return lookup;
}

// A card that cannot be parsed becomes a default CAbonne instead of failing here, so a caller
// notices only if it compares a field it had filled in.
CAbonne readBack(const QByteArray& card)
{
    VcardImportContext context;
    context.countries = countries();
    const std::optional<CAbonne> contact = VcardReader(context).parseCard(card);
    return contact ? *contact : CAbonne();
}

CAbonne richContact()
{
    CAbonne c;
    c.civility = QStringLiteral("Mme");
    c.name = QStringLiteral("Wiśniewska");
    c.firstName = QStringLiteral("Zoé");
    c.profession = QStringLiteral("Ingénieure, R&D; essais");
    c.company = QStringLiteral("Nordalune");
    c.service = QStringLiteral("Études");
    // The notes combine line breaks, an empty line, a colon and a backslash, which a line-based
    // format with backslash escapes can easily damage.
    c.notes = QStringLiteral("Première ligne\r\nDeuxième : avec deux-points\r\n\r\nAprès une ligne vide \\ fin");
    CDateNaissance birth;
    birth.type = CDateNaissance::Birth;
    // 29 February exists only in leap years, so a slip in the year would usually not even give a
    // valid date.
    birth.date = Dates::make(29, 2, 1984);
    c.dates.append(birth);
    CAdresse mail;
    mail.type = CAdresse::Email;
    mail.text = QStringLiteral("zoe@example.org");
    mail.htmlFlag = 1;
    // The copy carries htmlFlag over, which lets the full test expect 1 on both e-mails.
    CAdresse mail2 = mail;
    mail2.text = QStringLiteral("z.w@example.net");
    CAdresse web;
    web.type = CAdresse::Web;
    web.text = QStringLiteral("https://example.org/~zoé?a=1,2;b");
    CAdresse home;
    home.type = CAdresse::Home;
    home.text = QStringLiteral("12 rue des Lilas\r\n75011 Paris");
    home.countryId = 33;
    CAdresse work;
    work.type = CAdresse::Work;
    work.text = QStringLiteral("Hauptstraße 1\r\n10115 Berlin");
    work.countryId = 49;
    // E-mails are deliberately not adjacent here. The web address must stay at index 1, because
    // fullContactReadsBack takes its expected URL from there.
    c.addresses = {mail, web, home, mail2, work};
    // One phone of each of eight types, with the type number as the last two digits: type 3 would
    // end in 03. A number attached to the wrong type therefore shows up. optionsLeaveFieldsOut
    // depends on Home being at index 1 and on the total of eight.
    for (quint16 type : {CTelephone::Generic, CTelephone::Home, CTelephone::Work, CTelephone::Mobile,
                         CTelephone::Pager, CTelephone::Fax, CTelephone::AnsweringMachine, CTelephone::Server}) {
        CTelephone phone;
        phone.type = type;
        phone.number = QStringLiteral("+33 1 23 45 67 %1").arg(type, 2, 10, QLatin1Char('0'));
        c.phones.append(phone);
    }
    return c;
}

} // namespace

void tst_Vcard30Writer::fullContactReadsBack()
{
    const CAbonne c = richContact();
    const QByteArray card = Vcard30Writer(Vcard30Writer::fullOptions(), countries()).card(c, QStringLiteral("uid-1"));
    QVERIFY(TextCoding::isValidUtf8(card));
    // The exact start and end also pin the CRLF line ends, which a successful read alone would not
    // prove.
    QVERIFY(card.startsWith("BEGIN:VCARD\r\nVERSION:3.0\r\n"));
    QVERIFY(card.endsWith("END:VCARD\r\n"));

    const CAbonne r = readBack(card);
    QCOMPARE(r.name, c.name);
    QCOMPARE(r.firstName, c.firstName);
    QCOMPARE(r.civility, c.civility);
    QCOMPARE(r.profession, c.profession);
    QCOMPARE(r.company, c.company);
    QCOMPARE(r.service, c.service);
    QCOMPARE(r.notes, c.notes);
    // The size is checked first because a failed QCOMPARE leaves the test, so dates[0] is not
    // reached on an empty list.
    QCOMPARE(r.dates.size(), 1);
    QCOMPARE(r.dates[0].date, c.dates[0].date);

    // Addresses are sorted into three lists, so the order is compared within each list and not
    // between e-mails, URLs and postal addresses.
    QStringList emails, urls, postal;
    for (const CAdresse& a : r.addresses) {
        if (a.type == CAdresse::Email) {
            emails << a.text;
            QCOMPARE(a.htmlFlag, quint16(1));
        } else if (a.type == CAdresse::Web) {
            urls << a.text;
        } else {
            // The chained arg() calls replace one marker after another, so an address text
            // containing %3 would be altered. The texts used here have none.
            postal << QStringLiteral("%1|%2|%3").arg(a.type).arg(a.text).arg(a.countryId);
        }
    }
    QCOMPARE(emails, QStringList({QStringLiteral("zoe@example.org"), QStringLiteral("z.w@example.net")}));
    QCOMPARE(urls, QStringList{c.addresses[1].text});
    QCOMPARE(postal, QStringList({QStringLiteral("1|12 rue des Lilas\r\n75011 Paris|33"),
                                  QStringLiteral("2|Hauptstraße 1\r\n10115 Berlin|49")}));
    QCOMPARE(r.phones.size(), c.phones.size());
    for (qsizetype i = 0; i < c.phones.size(); ++i) {
        QCOMPARE(r.phones[i].type, c.phones[i].type);
        QCOMPARE(r.phones[i].number, c.phones[i].number);
    }
}

void tst_Vcard30Writer::textsReadBackExactly_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("separators") << QStringLiteral("a,b;c\\d:e");
    // An unescaped backslash at the end of a value would have nothing left to escape.
    QTest::newRow("trailing backslash") << QStringLiteral("fin\\");
    // A real backslash followed by n must stay two characters. Written, it becomes two backslashes
    // and n, and a reader that looked for line breaks before pairs of backslashes would find a
    // false one.
    QTest::newRow("escape lookalike") << QStringLiteral("\\n n'est pas un saut");
    QTest::newRow("outside code page") << QStringLiteral("Łódź Ђорђе 東京 🙂");
    QTest::newRow("line breaks") << QStringLiteral("un\r\ndeux\r\n\r\ntrois");
    // 200 letters of two bytes each make 400 bytes, so the value has to be folded several times.
    QTest::newRow("long and accented") << QString(200, u'é') + QStringLiteral(" fin");
}

void tst_Vcard30Writer::textsReadBackExactly()
{
    QFETCH(QString, text);
    CAbonne c;
    c.name = QStringLiteral("Nom");
    // Only the notes keep the line breaks of the row; profession and company are tested as single
    // lines. The "line breaks" row becomes "un deux  trois", with two spaces where the empty line
    // was.
    c.profession = QString(text).replace(QLatin1String("\r\n"), QLatin1String(" "));
    c.notes = text;
    c.company = QString(text).replace(QLatin1String("\r\n"), QLatin1String(" "));
    const CAbonne r = readBack(Vcard30Writer(Vcard30Writer::fullOptions(), {}).card(c));
    QCOMPARE(r.notes, c.notes);
    QCOMPARE(r.profession, c.profession);
    // A ';' inside a structured part comes back as ',' (the reader's rule for 3.0 parts).
    QCOMPARE(r.company, QString(c.company).replace(u';', u','));
}

void tst_Vcard30Writer::foldingKeepsLinesShortAndCharactersWhole()
{
    CAbonne c;
    c.name = QStringLiteral("Long");
    // Characters of two, one and four bytes (200 + 100 + 160 bytes) make the fold points fall at
    // different places inside characters.
    c.notes = QString(100, u'é') + QString(100, u'x') + QStringLiteral("🙂").repeated(40);
    const QByteArray card = Vcard30Writer(Vcard30Writer::fullOptions(), {}).card(c);
    QVERIFY(!card.contains("\n\n"));
    const QList<QByteArray> physical = card.split('\n');
    for (const QByteArray& line : physical) {
        QVERIFY2(line.size() <= 76, line.constData()); // 75 octets and the CR
        // Each physical line is checked on its own: a character cut by a fold would leave invalid
        // UTF-8 on both sides, although the joined text would still be valid.
        QVERIFY(TextCoding::isValidUtf8(line));
    }
    QCOMPARE(readBack(card).notes, c.notes);
    QCOMPARE(Vcard30Writer::fold(QByteArray(75, 'a')), QByteArray(75, 'a') + "\r\n");
    // The limit is 75 octets without the line end, so 75 stay on one line and the 76th moves to a
    // continuation line that starts with a space.
    QCOMPARE(Vcard30Writer::fold(QByteArray(76, 'a')), QByteArray(75, 'a') + "\r\n a\r\n");
}

void tst_Vcard30Writer::uidIsKeptOrCreated()
{
    CAbonne c;
    c.name = QStringLiteral("U");
    const Vcard30Writer writer(Vcard30Writer::fullOptions(), {});
    // The caller passes the UID unescaped, and the writer escapes the comma.
    QVERIFY(writer.card(c, QStringLiteral("given-uid,1")).contains("\r\nUID:given-uid\\,1\r\n"));
    // Without a UID, each call creates a new one, even for the same contact. A caller that needs a
    // stable identity has to pass it.
    const QByteArray a = writer.card(c);
    const QByteArray b = writer.card(c);
    const auto uidOf = [](const QByteArray& card) {
        const qsizetype at = card.indexOf("\r\nUID:");
        // The searched text is 6 bytes long, and the search for the line end starts at + 2 to skip
        // the CRLF just matched. With at = 10 and the line end at 30, the value starts at 16 and
        // has 14 bytes.
        return at < 0 ? QByteArray() : card.mid(at + 6, card.indexOf("\r\n", at + 2) - at - 6);
    };
    QVERIFY(!uidOf(a).isEmpty());
    QVERIFY(uidOf(a) != uidOf(b));
}

void tst_Vcard30Writer::manyCardsInOneFile()
{
    QList<CAbonne> contacts;
    for (int i = 0; i < 5; ++i) {
        CAbonne c = richContact();
        c.name = QStringLiteral("Nom%1").arg(i);
        contacts.append(c);
    }
    const QByteArray file = Vcard30Writer(Vcard30Writer::fullOptions(), countries())
                                .cards(contacts, {QStringLiteral("a"), QString(), QStringLiteral("c")});
    QCOMPARE(file.count("BEGIN:VCARD\r\n"), 5);
    QVERIFY(file.contains("\r\nUID:a\r\n"));
    QVERIFY(file.contains("\r\nUID:c\r\n"));
    QSet<QByteArray> uids;
    for (const QByteArray& line : file.split('\n')) {
        if (line.startsWith("UID:"))
            uids.insert(line);
    }
    QCOMPARE(uids.size(), 5);

    ContactDocument document;
    VcardImportContext context;
    context.countries = countries();
    QCOMPARE(VcardReader(context).importAllCards(file, document), 5);
    for (int i = 0; i < 5; ++i) {
        QCOMPARE(document.contacts[i].name, QStringLiteral("Nom%1").arg(i));
        QCOMPARE(document.contacts[i].notes, contacts[i].notes);
        QCOMPARE(document.contacts[i].phones.size(), contacts[i].phones.size());
    }
}

void tst_Vcard30Writer::optionsLeaveFieldsOut()
{
    VcardExportOptions options;
    options.emails = VcardExportOptions::FirstEmail;
    options.phones = VcardExportOptions::FirstOfEachType;
    options.addresses = VcardExportOptions::NoItem;
    options.notes = false;
    options.birthday = false;
    options.mozillaHtml = false;
    CAbonne c = richContact();
    // A second Home number makes nine phones. FirstOfEachType must drop it, which leaves the eight
    // TEL lines counted below.
    CTelephone second = c.phones[1];
    second.number = QStringLiteral("second home");
    c.phones.append(second);
    const QByteArray card = Vcard30Writer(options, countries()).card(c);
    // The leading CRLF ties the match to the start of a line, so the same letters inside a value
    // are not counted.
    QCOMPARE(card.count("\r\nEMAIL"), 1);
    QVERIFY(!card.contains("\r\nADR"));
    QVERIFY(!card.contains("\r\nNOTE"));
    QVERIFY(!card.contains("\r\nBDAY"));
    QVERIFY(!card.contains("X-MOZILLA-HTML"));
    QVERIFY(!card.contains("second home"));
    QCOMPARE(card.count("\r\nTEL"), 8);
}

void tst_Vcard30Writer::extraLinesAreWrittenBeforeEnd()
{
    CAbonne c;
    c.name = QStringLiteral("X");
    const QByteArray card = Vcard30Writer(Vcard30Writer::fullOptions(), {})
                                .card(c, QStringLiteral("u"), nullptr, {"NICKNAME:Zozo", "X-PHONE-ONLY:1"});
    QVERIFY(card.endsWith("NICKNAME:Zozo\r\nX-PHONE-ONLY:1\r\nEND:VCARD\r\n"));
    QCOMPARE(readBack(card).name, QStringLiteral("X"));
}

ZORVIK_TEST_GUILESS_MAIN(tst_Vcard30Writer)
#include "tst_vcard30writer.moc"
