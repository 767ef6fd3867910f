/*
 * Checks how pasted text is recognised and turned into cards or addresses, and how contacts are
 * turned back into text for copying. The first tests pin down the building blocks one at a time:
 * classification, name splitting, URL escapes and encoded mail words. Later ones check
 * cardFromText and addressFromText, whose expected results show the same splitting and decoding
 * rules at work. The last three cover the opposite direction through CopyText. Most cases are rows
 * of a data function, which Qt Test feeds one by one to the test of the same name; the tests keep
 * no state between them.
 */
#include "app/DateText.h"
#include "clipboard/ClipText.h"
#include "clipboard/CopyText.h"

#include <QTest>
#include "TestMain.h"

using Kind = ClipText::Kind;
using Name = ClipText::PersonName;
// Qt Test stores row values by their meta-type, so the enum has to be declared to it before Kind
// can serve as a column and be fetched.
Q_DECLARE_METATYPE(ClipText::Kind)

class TestClipText : public QObject
{
    Q_OBJECT

private slots:
    void classify_data();
    void classify();
    void namedAddressSplit_data();
    void namedAddressSplit();
    void bareAddressSplit_data();
    void bareAddressSplit();
    void urlEncode();
    void urlDecode_data();
    void urlDecode();
    void encodedWords_data();
    void encodedWords();
    void mailMessageSender();
    void cardFromText();
    void addressFromText_data();
    void addressFromText();
    void contactsText();
    void addressText();
    void subItemTexts();
};

void TestClipText::classify_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<Kind>("kind");
    // Taking the text as a char16_t literal keeps the rows short; the lambda does the conversion
    // to QString for each of them.
    auto row = [](const char* name, const char16_t* text, Kind kind) {
        QTest::newRow(name) << QString::fromUtf16(text) << kind;
    };
    // The card rows show that letter case does not matter and that one space is accepted on either
    // side of the colon, but not two before it.
    row("card", u"BEGIN:VCARD\r\nN:Dupont;Jean\r\nEND:VCARD\r\n", Kind::Vcard);
    row("card lower", u"begin:vcard\n", Kind::Vcard);
    row("card space before colon", u"Begin :vcard", Kind::Vcard);
    row("card space after colon", u"begin: VCARD", Kind::Vcard);
    row("card spaces both", u"begin : vcard", Kind::Vcard);
    row("card two spaces", u"begin  : vcard", Kind::Other);
    row("addbook", u"ADDBOOK:add?vcard=begin%3Avcard", Kind::Vcard);
    row("http", u"http://example.org", Kind::Url);
    // A scheme with nothing behind it is not a URL, yet a single character is enough, as the x of
    // the next row shows.
    row("http alone", u"http:", Kind::Other);
    row("https upper", u"HTTPS:x", Kind::Url);
    row("mailto", u"mailto:jean@x.fr", Kind::Url);
    row("mailto alone", u"mailto:", Kind::Other);
    row("telnet", u"telnet://host", Kind::Url);
    row("mms", u"mms://stream", Kind::Url);
    row("unknown scheme", u"sftp://host", Kind::Other);
    row("named", u"Jean Dupont <jean@dupont.fr>", Kind::NamedAddress);
    row("named quoted", u"\"Dupont, Jean\" <jean@dupont.fr>", Kind::NamedAddress);
    // The dot has to come after the @ sign: jean.dupont@fr has one, but on the wrong side. The
    // bare form follows the same rule in jean.d@fr.
    row("named dot before at", u"<jean.dupont@fr>", Kind::Other);
    row("named no closing", u"Jean <jean@dupont.fr", Kind::Other);
    row("bare", u"jean@dupont.fr", Kind::BareAddress);
    // A line end copied along with the address is tolerated, whereas a space or an angle bracket
    // within it is not.
    row("bare with line end", u"jean@dupont.fr\r\n", Kind::BareAddress);
    row("bare no dot after at", u"jean.d@fr", Kind::Other);
    row("bare at first", u"@dupont.fr", Kind::Other);
    row("bare at last", u"jean.dupont@", Kind::Other);
    row("bare two ats", u"jean@du@pont.fr", Kind::Other);
    row("bare with space", u"jean d@dupont.fr", Kind::Other);
    row("bare with bracket", u"jean>@dupont.fr", Kind::Other);
    row("plain", u"Dupont Jean", Kind::Other);
    row("empty", u"", Kind::Other);
}

void TestClipText::classify()
{
    QFETCH(QString, text);
    QFETCH(Kind, kind);
    QCOMPARE(ClipText::classify(text), kind);
}

void TestClipText::namedAddressSplit_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("family");
    QTest::addColumn<QString>("given");
    QTest::addColumn<QString>("address");
    auto row = [](const char* name, const char16_t* text, bool ok, const char16_t* family, const char16_t* given,
                  const char16_t* address) {
        QTest::newRow(name) << QString::fromUtf16(text) << ok << QString::fromUtf16(family)
                            << QString::fromUtf16(given) << QString::fromUtf16(address);
    };
    // The first word becomes the given name and the rest the family name; a single word is taken
    // as the family name.
    row("first family", u"Jean Dupont <jean@dupont.fr>", true, u"Dupont", u"Jean", u"jean@dupont.fr");
    row("family only", u"Dupont <d@x.fr>", true, u"Dupont", u"", u"d@x.fr");
    row("no name", u"<jean_d@x.fr>", true, u"jean d@x.fr", u"", u"jean_d@x.fr");
    // The From: prefix and the quotes are dropped before splitting. Underscores are replaced only
    // after the words are separated, so Jean_Paul stays one given name.
    row("header", u"From: \"Jean_Paul Martin\" <jp@x.fr>", true, u"Martin", u"Jean Paul", u"jp@x.fr");
    // Spaces around the name and the run after Marie vanish, and everything after the first word
    // stays together as "de la Tour".
    row("quotes and spaces", u"  \" Marie   de la Tour \"  <m@x.fr>", true, u"de la Tour", u"Marie", u"m@x.fr");
    // A comma does not swap the order: splitting still happens at the space, so "Dupont," with its
    // comma lands in the given name.
    row("comma", u"\"Dupont, Jean\" <j@x.fr>", true, u"Jean", u"Dupont,", u"j@x.fr");
    row("space in address", u"Jean <jean @x.fr>", false, u"", u"", u"");
}

void TestClipText::namedAddressSplit()
{
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QString address;
    const std::optional<Name> name = ClipText::splitNamedAddress(text, &address);
    QCOMPARE(name.has_value(), ok);
    // A refused text has no name to look at, so the test must stop before the optional is
    // dereferenced.
    if (!ok)
        return;
    QTEST(name->family, "family");
    QTEST(name->given, "given");
    QTEST(address, "address");
}

void TestClipText::bareAddressSplit_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("family");
    QTest::addColumn<QString>("given");
    // The dot wins over the underscore as the place to split. The given part jean_paul then
    // becomes "Jean paul": the underscore turns into a space and only the first letter is raised.
    QTest::newRow("two first names") << QStringLiteral("jean_paul.dupont@x.fr") << QStringLiteral("Dupont")
                                     << QStringLiteral("Jean paul");
    QTest::newRow("dot") << QStringLiteral("jean.dupont@x.fr") << QStringLiteral("Dupont") << QStringLiteral("Jean");
    QTest::newRow("underscore") << QStringLiteral("jean_dupont@x.fr") << QStringLiteral("Dupont")
                                << QStringLiteral("Jean");
    // The split is at the first dot. Later dots stay in the family name, where again just the
    // first letter changes, giving "B.c".
    QTest::newRow("second dot kept") << QStringLiteral("a.b.c@x.fr") << QStringLiteral("B.c") << QStringLiteral("A");
    QTest::newRow("one word") << QStringLiteral("dupont@x.fr") << QStringLiteral("Dupont") << QString();
    // Raising the first letter must work beyond ASCII, here from é to É.
    QTest::newRow("accent") << QStringLiteral("élise.durand@x.fr") << QStringLiteral("Durand")
                            << QStringLiteral("Élise");
    QTest::newRow("empty given") << QStringLiteral(".dupont@x.fr") << QStringLiteral("Dupont") << QString();
}

void TestClipText::bareAddressSplit()
{
    QFETCH(QString, address);
    const Name name = ClipText::splitBareAddress(address);
    QTEST(name.family, "family");
    QTEST(name.given, "given");
}

void TestClipText::urlEncode()
{
    // Letters, digits, hyphen and dot pass unchanged. Underscore and tilde are escaped too, and a
    // space becomes %20 rather than a plus sign.
    QCOMPARE(ClipText::urlEncode("Az09-._~ +"), QByteArray("Az09-.%5F%7E%20%2B"));
    // The carriage return is dropped and the line feed escaped, so a line end takes the single
    // escape %0A.
    QCOMPARE(ClipText::urlEncode("a\r\nb"), QByteArray("a%0Ab"));
    // Encoding goes byte by byte: 0xFF, which cannot occur in UTF-8, still becomes %FF.
    QCOMPARE(ClipText::urlEncode("\xC3\xA9\xFF"), QByteArray("%C3%A9%FF"));
}

void TestClipText::urlDecode_data()
{
    QTest::addColumn<QByteArray>("in");
    QTest::addColumn<QByteArray>("out");
    QTest::newRow("escapes") << QByteArray("%41%62%3a%3A") << QByteArray("Ab::");
    QTest::newRow("plus kept") << QByteArray("a+b") << QByteArray("a+b");
    // Decoding turns a line feed into CR LF, the counterpart of the encoder dropping the carriage
    // return.
    QTest::newRow("line feed") << QByteArray("a%0Ab%0ac") << QByteArray("a\r\nb\r\nc");
    // Neither escape is usable: zz is not hexadecimal and %4 lacks its second digit. Such text is
    // kept instead of being dropped.
    QTest::newRow("bad escape") << QByteArray("%zz%4") << QByteArray("%zz%4");
    QTest::newRow("percent last") << QByteArray("50%") << QByteArray("50%");
    QTest::newRow("high byte") << QByteArray("%E9") << QByteArray("\xE9");
    // A round trip does not restore the input exactly: the bare line feed comes back as CR LF,
    // while the UTF-8 bytes of É are unchanged.
    QTest::newRow("round trip") << ClipText::urlEncode("fn:Élise\nx") << QByteArray("fn:Élise\r\nx");
}

void TestClipText::urlDecode()
{
    QFETCH(QByteArray, in);
    QTEST(ClipText::urlDecode(in), "out");
}

void TestClipText::encodedWords_data()
{
    QTest::addColumn<QByteArray>("in");
    QTest::addColumn<QByteArray>("out");
    // The wrapper and the charset name are removed but the bytes are not converted, so the ç
    // remains the single byte 0xE7.
    QTest::newRow("latin") << QByteArray("=?ISO-8859-1?Q?Fran=E7ois?= <f@x.fr>") << QByteArray("Fran\xE7ois <f@x.fr>");
    // An underscore inside an encoded word is left alone, not turned into a space.
    QTest::newRow("utf8 underscore") << QByteArray("=?utf-8?q?Jos=C3=A9_Luis?=") << QByteArray("Jos\xC3\xA9_Luis");
    // The letter between the second and third question marks makes no difference: the word marked
    // B is decoded by the same = escapes, so =42 gives the letter B.
    QTest::newRow("two words") << QByteArray("=?a?Q?A?= et =?b?B?=42?=") << QByteArray("A et B");
    QTest::newRow("line feed") << QByteArray("=?x?Q?a=0Ab?=") << QByteArray("a\r\nb");
    QTest::newRow("plain") << QByteArray("a = b ? c") << QByteArray("a = b ? c");
    QTest::newRow("unfinished") << QByteArray("x =?abc") << QByteArray("x =?abc");
    // A word broken off after the charset yields nothing, whereas one without that second question
    // mark, as in the row above, is kept whole.
    QTest::newRow("cut after charset") << QByteArray("=?abc?") << QByteArray("");
    // Once the text part has begun, a missing end mark does no harm: the rest is taken as it
    // stands, including the incomplete escape =4.
    QTest::newRow("open word at end") << QByteArray("=?a?Q?tail=4") << QByteArray("tail=4");
}

void TestClipText::encodedWords()
{
    QFETCH(QByteArray, in);
    QTEST(ClipText::decodeEncodedWords(in), "out");
}

void TestClipText::mailMessageSender()
{
    // The result runs from behind "From: " to the end of the message, so the To: line is still
    // part of it.
    const QString message = QStringLiteral("Date: x\r\nFrom: Jean <j@x.fr>\r\nTo: y\r\n");
    QCOMPARE(ClipText::mailMessageSender(message), std::optional(QStringLiteral("Jean <j@x.fr>\r\nTo: y\r\n")));
    QVERIFY(!ClipText::mailMessageSender(QStringLiteral("from: j@x.fr")));
}

void TestClipText::cardFromText()
{
    // The N line puts the family name before the given name, unlike the order in the text. The
    // address is copied unaltered, which the next check shows by its underscore.
    QCOMPARE(ClipText::cardFromText(QStringLiteral("Jean Dupont <jean@dupont.fr>")),
             std::optional(QByteArray("BEGIN:VCARD\r\nVERSION:2.1\r\nN:Dupont;Jean\r\nEMAIL;INTERNET:jean@dupont.fr\r\n"
                                      "END:VCARD\r\n")));
    QCOMPARE(ClipText::cardFromText(QStringLiteral("jean_paul.dupont@x.fr")),
             std::optional(QByteArray("BEGIN:VCARD\r\nVERSION:2.1\r\nN:Dupont;Jean paul\r\n"
                                      "EMAIL;INTERNET:jean_paul.dupont@x.fr\r\nEND:VCARD\r\n")));
    // The part after vcard= is only URL-decoded: its lower case is kept, no VERSION line is added,
    // and each %0A comes out as CR LF.
    QCOMPARE(ClipText::cardFromText(QStringLiteral("addbook:add?vcard=begin%3Avcard%0Afn%3AJ%0Aend%3Avcard%0A")),
             std::optional(QByteArray("begin:vcard\r\nfn:J\r\nend:vcard\r\n")));
    // The space inside the brackets makes the name split fail, and that failure means no card
    // instead of a card with a broken address.
    QVERIFY(!ClipText::cardFromText(QStringLiteral("Jean <jean @x.fr>")));
    QVERIFY(!ClipText::cardFromText(QStringLiteral("http://example.org")));
}

void TestClipText::addressFromText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("type"); // -1: nothing
    QTest::addColumn<QString>("address");
    // The query is cut from a mail address, but a web address keeps its own, as the row with a?b=c
    // shows. Web text ends at the first line break, so "suite" is dropped.
    QTest::newRow("mailto with query") << QStringLiteral("mailto:jean@x.fr?subject=Bonjour") << 3
                                       << QStringLiteral("jean@x.fr");
    QTest::newRow("mailto") << QStringLiteral("MAILTO:jean@x.fr\r\n") << 3 << QStringLiteral("jean@x.fr");
    QTest::newRow("web") << QStringLiteral("http://x.org/a?b=c\r\nsuite") << 4 << QStringLiteral("http://x.org/a?b=c");
    QTest::newRow("web line feed") << QStringLiteral("https://x.org\n") << 4 << QStringLiteral("https://x.org");
    QTest::newRow("bare") << QStringLiteral("jean@x.fr\r\n") << 3 << QStringLiteral("jean@x.fr");
    QTest::newRow("named") << QStringLiteral("Jean <jean@x.fr>") << -1 << QString();
    QTest::newRow("card") << QStringLiteral("BEGIN:VCARD") << -1 << QString();
}

void TestClipText::addressFromText()
{
    QFETCH(QString, text);
    QFETCH(int, type);
    const std::optional<CAdresse> a = ClipText::addressFromText(text);
    QCOMPARE(a.has_value(), type >= 0);
    if (!a)
        return;
    QCOMPARE(int(a->type), type);
    QTEST(a->text, "address");
    // Text alone says nothing about an addressee or a country, so those fields stay empty and 0.
    QVERIFY(a->firstLine.isEmpty());
    QCOMPARE(a->countryId, 0);
}

void TestClipText::contactsText()
{
    // The second contact has no first name and must not leave a space behind Martin. Each line,
    // the last included, ends in CR LF.
    CAbonne a, b, c;
    a.name = QStringLiteral("Dupont");
    a.firstName = QStringLiteral("Jean");
    b.name = QStringLiteral("Martin");
    c.name = QStringLiteral("Đorđević");
    c.firstName = QStringLiteral("Ана");
    QCOMPARE(CopyText::contacts({a, b, c}), QStringLiteral("Dupont Jean\r\nMartin\r\nĐorđević Ана\r\n"));
}

void TestClipText::addressText()
{
    CAbonne c;
    c.name = QStringLiteral("Dupont");
    c.firstName = QStringLiteral("Jean");
    CAdresse mail;
    mail.type = CAdresse::Email;
    mail.text = QStringLiteral("jean@x.fr");
    mail.htmlFlag = 1;
    auto noCountry = [](qint32) { return QString(); };
    // The options are left at their defaults here, which shows that an e-mail address is wrapped
    // in an addbook link unless this is switched off.
    CopyText::Options options;
    QCOMPARE(CopyText::address(c, mail, options, noCountry),
             QStringLiteral("addbook:add?vcard=begin%3Avcard%0Afn%3AJean%20Dupont%0Aemail%3Binternet%3Ajean%40x.fr"
                            "%0Ax-mozilla-html%3Atrue%0Aend%3Avcard%0A"));
    // With no first name, the fn entry must begin directly with Dupont, without a leading space.
    c.firstName.clear();
    mail.htmlFlag = 0;
    QVERIFY(CopyText::address(c, mail, options, noCountry).contains(QStringLiteral("fn%3ADupont%0A")));
    QVERIFY(CopyText::address(c, mail, options, noCountry).contains(QStringLiteral("x-mozilla-html%3Afalse")));
    options.emailWithAddbook = false;
    QCOMPARE(CopyText::address(c, mail, options, noCountry), QStringLiteral("jean@x.fr"));

    CAdresse postal;
    postal.firstLine = QStringLiteral("M. Jean Dupont");
    postal.text = QStringLiteral("1 rue Haute\r\n75001 Paris");
    postal.countryId = 33;
    // Stands in for the country table: it knows 33 and answers any other number with an empty
    // name.
    auto france = [](qint32 id) { return id == 33 ? QStringLiteral("France") : QString(); };
    QCOMPARE(CopyText::address(c, postal, options, france), postal.text);
    options.addressWithFirstLine = true;
    options.addressWithCountry = true;
    QCOMPARE(CopyText::address(c, postal, options, france),
             QStringLiteral("M. Jean Dupont\r\n1 rue Haute\r\n75001 Paris\r\nFrance"));
    // Both options are still on, but an empty first line and an unknown country add nothing, not
    // even a blank line.
    postal.firstLine.clear();
    postal.countryId = 99;
    QCOMPARE(CopyText::address(c, postal, options, france), postal.text);
}

void TestClipText::subItemTexts()
{
    CTelephone t1, t2;
    t1.number = QStringLiteral("01 02");
    QCOMPARE(CopyText::phones({t1}), QStringLiteral("01 02"));
    // A number is copied only when a single phone is given; with two the result is an empty
    // string. Dates and addresses below follow the same rule.
    QCOMPARE(CopyText::phones({t1, t2}), QString());

    DateText dates;
    CDateNaissance birth, feast;
    birth.date = Dates::make(14, 7, 1970);
    feast.type = CDateNaissance::Feast;
    feast.date = Dates::make(3, 2, 2000);
    QCOMPARE(CopyText::dates({birth}, dates), QStringLiteral("14/07/1970"));
    // A feast is shown without its year, although the date holds 2000, while a birth keeps the
    // year.
    QCOMPARE(CopyText::dates({feast}, dates), QStringLiteral("03/02"));
    QCOMPARE(CopyText::dates({birth, feast}, dates), QString());

    CAbonne c;
    CAdresse a;
    a.text = QStringLiteral("x");
    QCOMPARE(CopyText::addresses(c, {a, a}, {}, {}), QString());
    QCOMPARE(CopyText::addresses(c, {a}, {}, {}), QStringLiteral("x"));
}

ZORVIK_TEST_GUILESS_MAIN(TestClipText)
#include "tst_cliptext.moc"
