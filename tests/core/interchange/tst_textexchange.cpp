/*
 * Checks the delimited text exchange in both directions: TextExporter turns chosen contacts into
 * bytes, and TextImporter turns text, bytes or a file back into contacts. Both are driven by a
 * TextFormat, an ordered list of field types with the separators of fields and records, which the
 * format helper builds. The export tests compare exact bytes, the import tests look at the
 * resulting document, and lineBreaks and roundTrip send one contact through both. The last test
 * covers the date text on its own. No state passes from one test to another.
 */
#include "interchange_helper.h"

#include "data/ContactDocument.h"
#include "app/DateText.h"
#include "interchange/RtfPlainText.h"
#include "interchange/TextCoding.h"
#include "interchange/TextExporter.h"
#include "interchange/TextImporter.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include "TestMain.h"

namespace {

// The entries are pairs of a field type and its number among fields of that type. The types appear
// as bare codes below: 0 name, 1 first name, 4 company, 7 phone, 8 first line of an address, 9
// postal address, 10 nickname, 11 mail address, 13 birth, 14 feast, 15 notes, 16 dossier, 17
// lists.
TextFormat format(QList<TextFieldEntry> fields, const QString& fieldSep = QStringLiteral("\t"),
                  const QString& recordSep = QStringLiteral("\r\n"))
{
    TextFormat f;
    f.fields = std::move(fields);
    f.fieldSeparator = fieldSep;
    f.recordSeparator = recordSep;
    return f;
}

// The document is taken by value, filled and returned, so the caller's own stays unchanged unless
// the result is assigned to it. The importer's result is dropped: a test that needs the count or
// the message calls TextImporter directly.
ContactDocument importOne(const QString& text, const TextFormat& f, bool recreate = false, ContactDocument doc = {})
{
    TextImporter::Options options;
    options.recreateLists = recreate;
    TextImporter(f, options).importText(text, doc);
    return doc;
}

} // namespace

class TestTextExchange : public QObject
{
    Q_OBJECT

private slots:
    void typeNamesAndNumbers();
    void separators();
    void quotingOnExport();
    void missingItemsGiveEmptyFields();
    void lineBreaks_data();
    void lineBreaks();
    void datesAndLists();
    void exportEncoding();
    void dossierPlainText();

    void needsNameField();
    void shortRecordAndMissingName();
    void quotedFields_data();
    void quotedFields();
    void recordSeparatorIsASet();
    void firstLinesAndNicknames();
    void listsFoundOrCreated_data();
    void listsFoundOrCreated();
    void datesRead();
    void fileErrorsAndEncoding();
    void roundTrip();
    void dateText_data();
    void dateText();
};

void TestTextExchange::typeNamesAndNumbers()
{
    QCOMPARE(TextFormat::typeNames(false).size(), TextFormat::ExportTypeCount);
    QCOMPARE(TextFormat::typeNames(true).size(), TextFormat::ImportTypeCount);
    QCOMPARE(TextFormat::typeNames(true).last(), QStringLiteral("Non reconnu"));
    QCOMPARE(TextFormat::entryText({TextFormat::Phone, 2}, true), QStringLiteral("Numéro de téléphone 2"));
    QCOMPARE(TextFormat::entryText({TextFormat::Phone, 2}, false), QStringLiteral("Numéro de téléphone"));
    // Asking for the number has no effect on a type that occurs once, such as the notes.
    QCOMPARE(TextFormat::entryText({TextFormat::Notes, 1}, true), QStringLiteral("Notes"));
    // A first line or a nickname keeps its number after being added, whereas an address or a phone
    // moves on to the next. The number stays at 30000 once there, and 0 counts as 1, which gives
    // 2.
    QCOMPARE(TextFormat::numberAfterAdding(TextFormat::FirstLine, 1), 1);
    QCOMPARE(TextFormat::numberAfterAdding(TextFormat::PostalAddress, 1), 2);
    QCOMPARE(TextFormat::numberAfterAdding(TextFormat::Nickname, 3), 3);
    QCOMPARE(TextFormat::numberAfterAdding(TextFormat::Phone, 30000), 30000);
    QCOMPARE(TextFormat::numberAfterAdding(TextFormat::Phone, 0), 2);
}

void TestTextExchange::separators()
{
    // The custom text counts only for choice 2; the fixed choices ignore it. Tab and line break
    // stand in opposite order for fields and for records, so the same index means different things
    // in the two functions.
    QCOMPARE(TextFormat::fieldSeparatorFor(0, QStringLiteral(";")), QStringLiteral("\t"));
    QCOMPARE(TextFormat::fieldSeparatorFor(1, QStringLiteral(";")), QStringLiteral("\r\n"));
    QCOMPARE(TextFormat::fieldSeparatorFor(2, QStringLiteral(";")), QStringLiteral(";"));
    QCOMPARE(TextFormat::recordSeparatorFor(0, {}), QStringLiteral("\r\n"));
    QCOMPARE(TextFormat::recordSeparatorFor(1, {}), QStringLiteral("\t"));
}

void TestTextExchange::quotingOnExport()
{
    ContactDocument doc;
    CAbonne c = makeContact(QStringLiteral("Dupont"), QStringLiteral("Jean"));
    c.company = QStringLiteral("A\tB \"C\"");
    doc.contacts.append(c);
    const TextExporter exporter(format({{0, 1}, {4, 1}}), {});
    // The company is quoted because it contains the field separator. The quotes inside it are not
    // doubled, unlike in CSV, so they appear in the output just as they were.
    QCOMPARE(exporter.write(doc, {0}), QByteArray("Dupont\t\"A\tB \"C\"\"\r\n"));
}

void TestTextExchange::missingItemsGiveEmptyFields()
{
    ContactDocument doc;
    CAbonne c = makeContact(QStringLiteral("Dupont"), QString());
    c.phones = {makePhone(2, QStringLiteral("01"))};
    doc.contacts.append(c);
    const TextExporter exporter(format({{0, 1}, {7, 1}, {7, 2}}, QStringLiteral(";")), {});
    // The missing second phone still gets its place: the separator is written and nothing follows
    // it, so later columns would not shift.
    QCOMPARE(exporter.write(doc, {0}), QByteArray("Dupont;01;\r\n"));
}

void TestTextExchange::lineBreaks_data()
{
    QTest::addColumn<bool>("pilcrow");
    QTest::addColumn<QByteArray>("exported");
    // With the option a line break becomes a pilcrow and a space, without it two spaces. Either
    // way the record stays on one line, which matters because a line break ends a record.
    QTest::newRow("pilcrow") << true << QByteArray("N\t1 rue\xb6 Paris\tnote\xb6 suite\r\n");
    QTest::newRow("spaces") << false << QByteArray("N\t1 rue  Paris\tnote  suite\r\n");
}

void TestTextExchange::lineBreaks()
{
    QFETCH(bool, pilcrow);
    QFETCH(QByteArray, exported);
    ContactDocument doc;
    CAbonne c = makeContact(QStringLiteral("N"), QString());
    c.addresses = {makeAddress(0, QStringLiteral("1 rue\r\nParis"))};
    c.notes = QStringLiteral("note\r\nsuite");
    doc.contacts.append(c);
    TextExporter::Options options;
    options.symbolizeCr = pilcrow;
    const TextFormat f = format({{0, 1}, {9, 1}, {15, 1}});
    const QByteArray bytes = TextExporter(f, options).write(doc, {0});
    QCOMPARE(bytes, exported);
    // The pilcrow is a single byte of code page 1252 and not valid UTF-8 by itself, so the bytes
    // have to be decoded by guess before the import.
    const ContactDocument back = importOne(TextCoding::decodeGuess(bytes), f);
    QCOMPARE(back.contacts[0].addresses[0].text, QStringLiteral("1 rue\r\nParis"));
    // Notes keep double spaces: only addresses read them as line breaks.
    QCOMPARE(back.contacts[0].notes, pilcrow ? QStringLiteral("note\r\nsuite") : QStringLiteral("note  suite"));
}

void TestTextExchange::datesAndLists()
{
    ContactDocument doc;
    doc.lists = {CListe{QStringLiteral("Amis"), 2}, CListe{QStringLiteral("Club"), 1}};
    CAbonne c = makeContact(QStringLiteral("N"), QString());
    CDateNaissance birth;
    birth.date = Dates::make(5, 3, 2003);
    CDateNaissance feast;
    feast.type = CDateNaissance::Feast;
    feast.date = Dates::make(24, 6, 2003);
    // The feast is stored first although its column comes second: the exporter finds dates by
    // type, not by position. A feast is written without its year.
    c.dates = {feast, birth};
    c.listsMask = 3;
    doc.contacts.append(c);
    const TextExporter exporter(format({{13, 1}, {14, 1}, {17, 1}}, QStringLiteral(";")), {});
    // Names are joined in the order of the document's lists, not of their bits: the one with bit 2
    // comes first. The joint is a semicolon, which is also the field separator here, so the field
    // is quoted.
    QCOMPARE(exporter.write(doc, {0}), QByteArray("05/03/2003;24/06;\"Amis;Club\"\r\n"));
}

void TestTextExchange::exportEncoding()
{
    ContactDocument doc;
    doc.contacts = {makeContact(QStringLiteral("Hélène €"), QString())};
    const TextExporter exporter(format({{0, 1}}), {});
    // While every character exists in code page 1252, each takes one byte, the euro sign being 80
    // in hexadecimal. A single character outside it turns the whole output into UTF-8 with a byte
    // order mark, by which a reader can tell the two apart.
    QCOMPARE(exporter.write(doc, {0}), QByteArray("H\xe9l\xe8ne \x80\r\n"));
    doc.contacts = {makeContact(QStringLiteral("Łucja"), QString())};
    QCOMPARE(exporter.write(doc, {0}), QByteArray("\xEF\xBB\xBF\xC5\x81ucja\r\n"));
}

void TestTextExchange::dossierPlainText()
{
    // The font table gives no text, the hexadecimal escapes become letters and a paragraph mark
    // becomes a line break. The mark at the very end leaves no break behind.
    QCOMPARE(RtfPlainText::convert(QStringLiteral("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 Bonjour \\'e9t\\'e9\\par\\b fin\\b0\\par}")),
             QStringLiteral("Bonjour été\r\nfin"));
    ContactDocument doc;
    CAbonne c = makeContact(QStringLiteral("N"), QString());
    c.dossier = QStringLiteral("{\\rtf1 un\\par deux}");
    doc.contacts.append(c);
    // The line break from the dossier is then treated like those of other fields, hence the two
    // spaces.
    QCOMPARE(TextExporter(format({{16, 1}}), {}).write(doc, {0}), QByteArray("un  deux\r\n"));
}

void TestTextExchange::needsNameField()
{
    ContactDocument doc;
    const TextImporter importer(format({{1, 1}}), {});
    const TextImporter::Result result = importer.importText(QStringLiteral("a\r\nb"), doc);
    // A format without the name field is turned down as a whole with message 1141, before any
    // record is added.
    QCOMPARE(result.messageId, 1141);
    QCOMPARE(result.added, 0);
    QVERIFY(doc.contacts.isEmpty());
}

void TestTextExchange::shortRecordAndMissingName()
{
    // The first record has an empty name and gets a row of number signs in its place. The second
    // stops after one of three fields, and the others stay empty. The line break at the end does
    // not make a third contact.
    const ContactDocument doc = importOne(QStringLiteral("\tJean\r\nMartin\r\n"), format({{0, 1}, {1, 1}, {4, 1}}));
    QCOMPARE(doc.contacts.size(), 2);
    QCOMPARE(doc.contacts[0].name, QStringLiteral("##########"));
    QCOMPARE(doc.contacts[0].firstName, QStringLiteral("Jean"));
    QCOMPARE(doc.contacts[1].name, QStringLiteral("Martin"));
    QVERIFY(doc.contacts[1].firstName.isEmpty());
    QVERIFY(doc.modified);
}

void TestTextExchange::quotedFields_data()
{
    QTest::addColumn<QString>("record");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("company");
    QTest::newRow("plain") << QStringLiteral("A;B") << QStringLiteral("A") << QStringLiteral("B");
    QTest::newRow("quoted separator") << QStringLiteral("\"A;x\";B") << QStringLiteral("A;x") << QStringLiteral("B");
    // Two quotes with nothing between them are kept as they are, not read as an empty quoted
    // field.
    QTest::newRow("two quotes") << QStringLiteral("\"\";B") << QStringLiteral("\"\"") << QStringLiteral("B");
    QTest::newRow("trailing separator") << QStringLiteral("A;") << QStringLiteral("A") << QString();
    // A quote that is never closed is ordinary text, so the separator after it still divides the
    // fields.
    QTest::newRow("unclosed quote") << QStringLiteral("\"A;B") << QStringLiteral("\"A") << QStringLiteral("B");
}

void TestTextExchange::quotedFields()
{
    QFETCH(QString, record);
    QFETCH(QString, name);
    QFETCH(QString, company);
    const ContactDocument doc = importOne(record, format({{0, 1}, {4, 1}}, QStringLiteral(";")));
    QCOMPARE(doc.contacts.size(), 1);
    QCOMPARE(doc.contacts[0].name, name);
    QCOMPARE(doc.contacts[0].company, company);
}

void TestTextExchange::recordSeparatorIsASet()
{
    // Each character of the record separator ends a record by itself. The pair "ab" before W
    // therefore encloses an empty record, which is skipped. The contacts end up sorted by name, so
    // W comes first although it was read last.
    const ContactDocument doc = importOne(QStringLiteral("XaYbZabW"), format({{0, 1}}, QStringLiteral(";"), QStringLiteral("ab")));
    QStringList names;
    for (const CAbonne& c : doc.contacts)
        names.append(c.name);
    QCOMPARE(names, (QStringList{QStringLiteral("W"), QStringLiteral("X"), QStringLiteral("Y"), QStringLiteral("Z")}));
}

void TestTextExchange::firstLinesAndNicknames()
{
    // A first line and a nickname come before their address in the format, so the importer must
    // keep them until it arrives. The postal address then receives the one and the mail address
    // the other. The empty fields, among them the second phone, add no item.
    const TextFormat f = format({{0, 1}, {8, 1}, {10, 1}, {9, 1}, {11, 1}, {12, 1}, {7, 1}, {7, 1}}, QStringLiteral(";"));
    const ContactDocument doc = importOne(QStringLiteral("N;Bureau;nick;1 rue;a@b.c;;0102;"), f);
    const CAbonne& c = doc.contacts[0];
    QCOMPARE(c.addresses.size(), 2);
    QCOMPARE(c.addresses[0].firstLine, QStringLiteral("Bureau"));
    QCOMPARE(c.addresses[0].text, QStringLiteral("1 rue"));
    QCOMPARE(c.addresses[1].type, quint16(3));
    QCOMPARE(c.addresses[1].firstLine, QStringLiteral("nick"));
    QCOMPARE(c.phones.size(), 1);
}

void TestTextExchange::listsFoundOrCreated_data()
{
    QTest::addColumn<bool>("recreate");
    QTest::addColumn<int>("lists");
    QTest::addColumn<quint64>("mask");
    // "amis" finds the existing list despite its lower case. "Zoo" is dropped, or with the option
    // created with the next free bit, 2, which makes the mask 1 + 2 = 3.
    QTest::newRow("found only") << false << 1 << quint64(1);
    QTest::newRow("recreated") << true << 2 << quint64(3);
}

void TestTextExchange::listsFoundOrCreated()
{
    QFETCH(bool, recreate);
    QFETCH(int, lists);
    QFETCH(quint64, mask);
    ContactDocument doc;
    doc.lists = {CListe{QStringLiteral("Amis"), 1}};
    // The list names are quoted because their semicolon is also the field separator. The one at
    // the end leaves an empty name, for which no list is created.
    doc = importOne(QStringLiteral("N;\"amis;Zoo;\""), format({{0, 1}, {17, 1}}, QStringLiteral(";")), recreate, doc);
    QCOMPARE(doc.lists.size(), lists);
    QCOMPARE(doc.contacts[0].listsMask, mask);
    if (recreate) {
        QCOMPARE(doc.lists[1].name, QStringLiteral("Zoo"));
        QCOMPARE(doc.lists[1].bit, quint64(2));
    }
}

void TestTextExchange::datesRead()
{
    // The third date does not exist, since February has no 31st, so it is left out while the rest
    // of the record is kept.
    const ContactDocument doc = importOne(QStringLiteral("N;05/03/2003;24/06;31/02/2003"),
                                          format({{0, 1}, {13, 1}, {14, 1}, {13, 1}}, QStringLiteral(";")));
    const CAbonne& c = doc.contacts[0];
    QCOMPARE(c.dates.size(), 2);
    QCOMPARE(c.dates[0].date, Dates::make(5, 3, 2003));
    QCOMPARE(c.dates[1].type, quint16(1));
    // The feast text has no year, so only its day and month are compared.
    QCOMPARE(Dates::day(c.dates[1].date), 24);
    QCOMPARE(Dates::month(c.dates[1].date), 6);
}

void TestTextExchange::fileErrorsAndEncoding()
{
    QTemporaryDir dir;
    ContactDocument doc;
    const TextImporter importer(format({{0, 1}, {1, 1}}), {});
    QCOMPARE(importer.importFile(dir.filePath(QStringLiteral("none.txt")), doc).messageId, 1140);
    const QString path = dir.filePath(QStringLiteral("in.txt"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Bytes of code page 1252 without a mark, with an empty line that must not count as a contact.
    // The second line sorts before the first, which is why the accented name is looked for at
    // index 1.
    file.write("H\xe9l\xe8ne\tZo\xeb\r\n\r\nAnne\r\n");
    file.close();
    const TextImporter::Result result = importer.importFile(path, doc);
    QCOMPARE(result.added, 2);
    QCOMPARE(doc.contacts[1].name, QStringLiteral("Hélène"));
    QCOMPARE(doc.contacts[1].firstName, QStringLiteral("Zoë"));
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // The mark at the start selects UTF-8. Read as code page 1252, the same bytes would give two
    // wrong characters for each accented letter.
    file.write("\xEF\xBB\xBF\xC5\x81ucja\tZo\xc3\xab\r\n");
    file.close();
    ContactDocument utf8;
    QCOMPARE(importer.importFile(path, utf8).added, 1);
    QCOMPARE(utf8.contacts[0].name, QStringLiteral("Łucja"));
    QCOMPARE(utf8.contacts[0].firstName, QStringLiteral("Zoë"));
}

void TestTextExchange::roundTrip()
{
    ContactDocument doc;
    doc.lists = {CListe{QStringLiteral("Été"), 1}};
    CAbonne c = makeContact(QStringLiteral("Çà"), QStringLiteral("Ève"));
    c.annotation = QStringLiteral("«note»");
    c.profession = QStringLiteral("Œnologue");
    c.listsMask = 1;
    c.addresses = {makeAddress(0, QStringLiteral("1 allée\r\nBâle"), QStringLiteral("Chez moi")),
                   makeAddress(3, QStringLiteral("e@x.fr"), QStringLiteral("evi"))};
    c.phones = {makePhone(0, QStringLiteral("01 02"))};
    doc.contacts.append(c);
    // The first line precedes the postal address and the nickname precedes the mail address, so
    // that each can be attached when the import reaches its address.
    const TextFormat f = format({{0, 1}, {1, 1}, {2, 1}, {3, 1}, {8, 1}, {9, 1}, {10, 1}, {11, 1}, {7, 1}, {17, 1}},
                                QStringLiteral(";"));
    TextExporter::Options exportOptions;
    // The pilcrow stands for the break in the two-line address, which therefore returns as a real
    // line break.
    exportOptions.symbolizeCr = true;
    const QByteArray bytes = TextExporter(f, exportOptions).write(doc, {0});
    ContactDocument back;
    // The list is put in beforehand, so the import only has to find its name for the mask to come
    // back as 1.
    back.lists = doc.lists;
    QCOMPARE(TextImporter(f, {}).importBytes(bytes, back).added, 1);
    const CAbonne& r = back.contacts[0];
    QCOMPARE(r.name, c.name);
    QCOMPARE(r.firstName, c.firstName);
    QCOMPARE(r.annotation, c.annotation);
    QCOMPARE(r.profession, c.profession);
    QCOMPARE(r.addresses, c.addresses);
    QCOMPARE(r.phones, c.phones);
    QCOMPARE(r.listsMask, quint64(1));
}

void TestTextExchange::dateText_data()
{
    QTest::addColumn<int>("order");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("date");
    QTest::newRow("dmy") << 0 << QStringLiteral("05/03/2003") << Dates::make(5, 3, 2003);
    QTest::newRow("mdy") << 1 << QStringLiteral("03/05/2003") << Dates::make(5, 3, 2003);
    QTest::newRow("ymd") << 2 << QStringLiteral("2003/03/05") << Dates::make(5, 3, 2003);
    QTest::newRow("two-digit past") << 0 << QStringLiteral("1.2.99") << Dates::make(1, 2, 1999);
    // Without a year the date takes that of the day given as today, 2026. It stays 1 February 2026
    // although that day has already passed by 15 December.
    QTest::newRow("two numbers") << 0 << QStringLiteral("1-2") << Dates::make(1, 2, 2026);
    // Text that is no possible date gives 0: a day above 31, the 31st of a month with 30 days, or
    // nothing at all.
    QTest::newRow("bad day") << 0 << QStringLiteral("32/1/2000") << 0;
    QTest::newRow("31 april") << 0 << QStringLiteral("31/4/2000") << 0;
    QTest::newRow("empty") << 0 << QString() << 0;
}

void TestTextExchange::dateText()
{
    QFETCH(int, order);
    QFETCH(QString, text);
    QFETCH(int, date);
    DateText f;
    f.order = order;
    // A fixed day is passed as today, so the rows with a short year or none give the same result
    // whenever the test runs.
    QCOMPARE(f.dateFromText(text, true, QDate(2026, 12, 15)), date);
    // Only a valid date in full form, ten characters with two-digit day and month, is expected to
    // come back as the same text. "1.2.99" is read but would be written differently.
    if (date != 0 && text.size() == 10)
        QCOMPARE(f.textFromDate(date), text);
}

ZORVIK_TEST_GUILESS_MAIN(TestTextExchange)
#include "tst_textexchange.moc"
