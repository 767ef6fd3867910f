/*
 * Checks what the clipboard or a drop puts into a document or a contact. The tests build a
 * ClipContent, holding binary blocks by kind, text, a mail message or a bitmap flag, and hand it
 * to pasteContacts or pasteSubItems; the result tells whether something was pasted, which message
 * to show and what to select. The canPaste functions and dropAccepts answer beforehand whether a
 * paste is possible, and dropKind with narrowedTo reduce a drop to a single kind. Refused pastes
 * have to leave the data as it was.
 */
#include "clipboard/ClipPaste.h"
#include "clipboard/ClipPayload.h"
#include "clipboard/CopyText.h"

#include "ContactBuilder.h"
#include "TestMain.h"
#include <QTest>

using ClipPaste::DropKind;
// Lets DropKind travel through the columns of a QTest table. The macro specialises a Qt template,
// so it has to stand outside any namespace.
Q_DECLARE_METATYPE(ClipPaste::DropKind)

namespace {

ClipContent withText(const QString& text)
{
    ClipContent content;
    content.text = text;
    return content;
}

// The block may be empty: it still counts as offered, which the tests of the enabling rules rely
// on.
ClipContent withBlock(ClipKind kind, const QByteArray& block)
{
    ClipContent content;
    content.setBlock(kind, block);
    return content;
}

// Each number is its own index, "0" to "n-1", so a test can tell from the last entry which list it
// came from.
QList<CTelephone> phones(int n)
{
    QList<CTelephone> list(n);
    for (int i = 0; i < n; ++i)
        list[i].number = QString::number(i);
    return list;
}

// Gives the first e-mail address or null. The pointer leads into the contact's own list, so it
// holds only as long as that list is not changed.
const CAdresse* emailOf(const CAbonne& c)
{
    for (const CAdresse& a : c.addresses) {
        if (a.type == CAdresse::Email)
            return &a;
    }
    return nullptr;
}

} // namespace

// QTest calls the private slots as tests, and a slot whose name ends in _data fills the rows for
// the test named before the ending. The two names have to change together, or the test runs
// without its rows.
class TestClipPaste : public QObject
{
    Q_OBJECT

private slots:
    void contactsTakeTheSelectedList();
    void contactsIntoAllContacts();
    void contactsLimit();
    void damagedContactsPasteNothing();
    void namedAddressPastesContact();
    void bareAddressPastesContact();
    void mailMessagePastesSender();
    void addbookTextRoundTrip();
    void otherTextPastesNothing();
    void enabling();
    void phonesLimit_data();
    void phonesLimit();
    void addressesLimit();
    void addressFromUrlText();
    void datesTab();
    void dropKind_data();
    void dropKind();
    void dropAccepts();
    void narrowedAlarms();
};

// Contacts copied from any lists land in the list selected in the window, and in no other.
void TestClipPaste::contactsTakeTheSelectedList()
{
    ContactDocument doc;
    // Already in order of name, as the document is expected to be: the pasted contacts have to
    // find their places between these two.
    doc.contacts = {ContactBuilder(QStringLiteral("Albert"), {}), ContactBuilder(QStringLiteral("Zoé"), {})};
    const QByteArray block = ClipPayload::write(
        QList<CAbonne>{ContactBuilder(QStringLiteral("Martin"), QStringLiteral("Luc")).lists(0x1),
                       ContactBuilder(QStringLiteral("Bernard"), QString()).lists(0xF0)});
    VcardImportContext context;
    // The context carries the list as a mask and not as a number: 1 shifted by 2 is 0x4.
    context.listBit = 0x4; // list 2
    const ClipPaste::Result r = ClipPaste::pasteContacts(doc, withBlock(ClipKind::Contacts, block), context, 1);
    QVERIFY(r.pasted);
    QCOMPARE(r.messageId, 0);
    // Bernard, the first of the pasted contacts in the sorted order, stands in row 1, although
    // Martin came first in the block.
    QCOMPARE(r.select, 1);
    QCOMPARE(doc.contacts.size(), 4);
    QCOMPARE(doc.contacts[1].name, QStringLiteral("Bernard"));
    QCOMPARE(doc.contacts[2].name, QStringLiteral("Martin"));
    // The masks 0x1 and 0xF0 from the source are replaced, not combined with 0x4; Albert, who was
    // there before, keeps his empty mask.
    QCOMPARE(doc.contacts[1].listsMask, 0x4ull);
    QCOMPARE(doc.contacts[2].listsMask, 0x4ull);
    QCOMPARE(doc.contacts[0].listsMask, 0ull);
}

void TestClipPaste::contactsIntoAllContacts()
{
    ContactDocument doc;
    const CAbonne c = ContactBuilder(QStringLiteral("Martin"), QStringLiteral("Luc")).lists(0x3);
    const QByteArray block = ClipPayload::write(QList<CAbonne>{c, c});
    // The default context names no list, so the copied contacts lose their mask 0x3 and belong to
    // no list at all. The -1 stands for no selected row.
    const ClipPaste::Result r = ClipPaste::pasteContacts(doc, withBlock(ClipKind::Contacts, block), {}, -1);
    QVERIFY(r.pasted);
    // No duplicate check: the same contact twice is two contacts.
    QCOMPARE(doc.contacts.size(), 2);
    QCOMPARE(doc.contacts[0].listsMask, 0ull);
}

void TestClipPaste::contactsLimit()
{
    ContactDocument doc;
    // The total has to stay below 20000: 19997 and 3 would reach it and are refused, 19997 and 2
    // make 19999 and pass. A refused paste adds none of the three, not the two that would still
    // fit.
    doc.contacts.resize(19997);
    const CAbonne c = ContactBuilder(QStringLiteral("Martin"), QString());
    ClipPaste::Result r = ClipPaste::pasteContacts(
        doc, withBlock(ClipKind::Contacts, ClipPayload::write(QList<CAbonne>{c, c, c})), {}, 0);
    QCOMPARE(r.messageId, 1025);
    QVERIFY(!r.pasted);
    QCOMPARE(doc.contacts.size(), 19997);
    r = ClipPaste::pasteContacts(doc, withBlock(ClipKind::Contacts, ClipPayload::write(QList<CAbonne>{c, c})), {}, 0);
    QVERIFY(r.pasted);
    QCOMPARE(doc.contacts.size(), 19999);
}

void TestClipPaste::damagedContactsPasteNothing()
{
    ContactDocument doc;
    const CAbonne c = ContactBuilder(QStringLiteral("Martin"), QStringLiteral("Luc"));
    QByteArray block = ClipPayload::write(QList<CAbonne>{c, c});
    // The cut falls at the end of the block, but the first contact is not rescued either: a block
    // is pasted whole or not at all. The message number stays 0, so the user is told nothing.
    block.chop(10);
    const ClipPaste::Result r = ClipPaste::pasteContacts(doc, withBlock(ClipKind::Contacts, block), {}, -1);
    QVERIFY(!r.pasted);
    QCOMPARE(r.messageId, 0);
    QVERIFY(doc.contacts.isEmpty());
}

void TestClipPaste::namedAddressPastesContact()
{
    ContactDocument doc;
    doc.contacts = {ContactBuilder(QStringLiteral("Albert"), {})};
    const ClipPaste::Result r
        = ClipPaste::pasteContacts(doc, withText(QStringLiteral("Jean Dupont <jean@dupont.fr>")), {}, 0);
    QVERIFY(r.pasted);
    // The selection moves from row 0 to the new contact, which sorts after Albert.
    QCOMPARE(r.select, 1);
    const CAbonne& c = doc.contacts[1];
    QCOMPARE(c.name, QStringLiteral("Dupont"));
    QCOMPARE(c.firstName, QStringLiteral("Jean"));
    QVERIFY(emailOf(c));
    QCOMPARE(emailOf(c)->text, QStringLiteral("jean@dupont.fr"));
}

void TestClipPaste::bareAddressPastesContact()
{
    ContactDocument doc;
    const ClipPaste::Result r = ClipPaste::pasteContacts(doc, withText(QStringLiteral("jean_paul.dupont@x.fr")), {}, -1);
    QVERIFY(r.pasted);
    QCOMPARE(doc.contacts.size(), 1);
    QCOMPARE(doc.contacts[0].name, QStringLiteral("Dupont"));
    // With no name given, the part before the @ supplies one: the dot separates first name and
    // family name, the underscore becomes a space, and only the first letter of each part is
    // raised. The address itself keeps its underscore.
    QCOMPARE(doc.contacts[0].firstName, QStringLiteral("Jean paul"));
    QCOMPARE(emailOf(doc.contacts[0])->text, QStringLiteral("jean_paul.dupont@x.fr"));
}

// A mail program offers only the message: its sender is what counts, encoded words decoded.
void TestClipPaste::mailMessagePastesSender()
{
    ContactDocument doc;
    ClipContent content;
    // The sender is not on the first line, so the header has to be searched for. In ISO-8859-1 the
    // codes E7 and E8 are ç and è.
    content.mailMessage = QStringLiteral("Subject: x\r\nFrom: =?ISO-8859-1?Q?Fran=E7ois_Lef=E8vre?= <fl@x.fr>\r\n");
    QVERIFY(ClipPaste::canPasteContacts(content));
    const ClipPaste::Result r = ClipPaste::pasteContacts(doc, content, {}, -1);
    QVERIFY(r.pasted);
    // One word before the angle brackets: all of it is the family name, '_' read as a space.
    QCOMPARE(doc.contacts[0].name, QStringLiteral("François Lefèvre"));
    QCOMPARE(doc.contacts[0].firstName, QString());
    QCOMPARE(emailOf(doc.contacts[0])->text, QStringLiteral("fl@x.fr"));
}

// The text a copy of an e-mail address offers is pasted back as a contact with that address.
void TestClipPaste::addbookTextRoundTrip()
{
    CAbonne c = ContactBuilder(QStringLiteral("Žák"), QStringLiteral("Élise"));
    CAdresse mail;
    mail.type = CAdresse::Email;
    mail.text = QStringLiteral("elise@x.cz");
    mail.htmlFlag = 1;
    const QString text = CopyText::address(c, mail, {}, {});
    ContactDocument doc;
    const ClipPaste::Result r = ClipPaste::pasteContacts(doc, withText(text), {}, -1);
    QVERIFY(r.pasted);
    QCOMPARE(doc.contacts.size(), 1);
    QVERIFY(!doc.contacts[0].name.isEmpty());
    QVERIFY(emailOf(doc.contacts[0]));
    QCOMPARE(emailOf(doc.contacts[0])->text, QStringLiteral("elise@x.cz"));
    // The check goes through displayName, so it does not matter how the name was divided between
    // the two fields. The letter Ž is missing from Latin-1, which makes a loss of characters on
    // the way show up.
    QVERIFY(doc.contacts[0].displayName().contains(QStringLiteral("Žák")));
}

void TestClipPaste::otherTextPastesNothing()
{
    ContactDocument doc;
    // A web address, a plain word and an address with a space inside: none of them names a
    // contact.
    for (const QString& text : {QStringLiteral("http://x.org"), QStringLiteral("bonjour"),
                                QStringLiteral("Jean <jean @x.fr>")}) {
        const ClipPaste::Result r = ClipPaste::pasteContacts(doc, withText(text), {}, 3);
        QVERIFY(!r.pasted);
        // The row passed in comes back unchanged when nothing is pasted, so the caller can use the
        // result without a special case.
        QCOMPARE(r.select, 3);
    }
    QVERIFY(doc.contacts.isEmpty());
}

void TestClipPaste::enabling()
{
    QVERIFY(!ClipPaste::canPasteContacts({}));
    // The presence of the block is enough to enable the command; whether it can be read is found
    // out only when it is pasted.
    QVERIFY(ClipPaste::canPasteContacts(withBlock(ClipKind::Contacts, {})));
    QVERIFY(ClipPaste::canPasteContacts(withText(QStringLiteral("a@b.c"))));
    QVERIFY(!ClipPaste::canPasteContacts(withText(QStringLiteral("http://b.c"))));

    QVERIFY(ClipPaste::canPasteSubItems(withBlock(ClipKind::Phones, {}), ClipPaste::PhonesTab));
    QVERIFY(!ClipPaste::canPasteSubItems(withBlock(ClipKind::Phones, {}), ClipPaste::AddressesTab));
    QVERIFY(ClipPaste::canPasteSubItems(withText(QStringLiteral("http://b.c")), ClipPaste::AddressesTab));
    QVERIFY(ClipPaste::canPasteSubItems(withText(QStringLiteral("a@b.c")), ClipPaste::AddressesTab));
    // A name with an address makes a contact, not an address, so this tab refuses what
    // pasteContacts accepts.
    QVERIFY(!ClipPaste::canPasteSubItems(withText(QStringLiteral("A <a@b.c>")), ClipPaste::AddressesTab));
    QVERIFY(ClipPaste::canPasteSubItems(withBlock(ClipKind::Alarms, {}), ClipPaste::DatesTab));
    QVERIFY(ClipPaste::canPasteSubItems(withBlock(ClipKind::Dates, {}), ClipPaste::DatesTab));
    // The same block is taken on the dates tab and refused for tab number 3.
    QVERIFY(!ClipPaste::canPasteSubItems(withBlock(ClipKind::Dates, {}), 3));
}

void TestClipPaste::phonesLimit_data()
{
    QTest::addColumn<int>("pasted");
    QTest::addColumn<bool>("accepted");
    // The total has to stay below 1000: 980 and 20 reach it and are refused, 980 and 19 make 999
    // and pass.
    QTest::newRow("20 on 980") << 20 << false;
    QTest::newRow("19 on 980") << 19 << true;
}

void TestClipPaste::phonesLimit()
{
    QFETCH(int, pasted);
    QFETCH(bool, accepted);
    CAbonne c;
    c.phones = phones(980);
    const ClipPaste::Result r = ClipPaste::pasteSubItems(
        c, ClipPaste::PhonesTab, withBlock(ClipKind::Phones, ClipPayload::write(phones(pasted))));
    QCOMPARE(r.pasted, accepted);
    QCOMPARE(r.messageId, accepted ? 0 : 1046);
    QCOMPARE(c.phones.size(), accepted ? 980 + pasted : 980);
    if (accepted) {
        // Rows count from 0, so the last of 999 phones is row 998.
        QCOMPARE(r.lastRow, 998);
        // The pasted phones go to the end: the last number is "18", where the contact's own list
        // ended with "979".
        QCOMPARE(c.phones.last().number, QString::number(pasted - 1));
    }
}

void TestClipPaste::addressesLimit()
{
    CAbonne c;
    // One address below 1000, so that a block with a single address is already refused.
    c.addresses.resize(999);
    const ClipPaste::Result r = ClipPaste::pasteSubItems(
        c, ClipPaste::AddressesTab, withBlock(ClipKind::Addresses, ClipPayload::write(QList<CAdresse>(1))));
    QCOMPARE(r.messageId, 1049);
    QCOMPARE(c.addresses.size(), 999);
    // A text adds its address with no limit checked.
    const ClipPaste::Result t = ClipPaste::pasteSubItems(c, ClipPaste::AddressesTab, withText(QStringLiteral("a@b.c")));
    QVERIFY(t.pasted);
    QCOMPARE(c.addresses.size(), 1000);
}

void TestClipPaste::addressFromUrlText()
{
    CAbonne c;
    // The scheme and everything from the question mark on are dropped from a mail link, leaving
    // the bare address, while a web address keeps its query.
    ClipPaste::pasteSubItems(c, ClipPaste::AddressesTab, withText(QStringLiteral("mailto:jean@x.fr?subject=Salut")));
    ClipPaste::pasteSubItems(c, ClipPaste::AddressesTab, withText(QStringLiteral("http://x.org/?q=1")));
    QCOMPARE(c.addresses.size(), 2);
    // The cast gives the enum value the type of the stored field, since QCOMPARE expects both
    // sides to have the same type.
    QCOMPARE(c.addresses[0].type, quint16(CAdresse::Email));
    QCOMPARE(c.addresses[0].text, QStringLiteral("jean@x.fr"));
    QCOMPARE(c.addresses[1].type, quint16(CAdresse::Web));
    QCOMPARE(c.addresses[1].text, QStringLiteral("http://x.org/?q=1"));
    // The phones tab takes no text.
    QVERIFY(!ClipPaste::pasteSubItems(c, ClipPaste::PhonesTab, withText(QStringLiteral("http://x.org"))).pasted);
}

void TestClipPaste::datesTab()
{
    CAbonne c;
    CDateNaissance d;
    d.date = Dates::make(1, 2, 1990);
    // Both kinds are offered at once to see which one wins. A paste on the dates tab takes the two
    // dates and leaves the alarm, and datesView tells the window which of the two views to show.
    ClipContent both = withBlock(ClipKind::Alarms, ClipPayload::write(QList<CAlarme>{CAlarme{Dates::make(1, 1, 2030), {}}}));
    both.setBlock(ClipKind::Dates, ClipPayload::write(QList<CDateNaissance>{d, d}));
    ClipPaste::Result r = ClipPaste::pasteSubItems(c, ClipPaste::DatesTab, both);
    QVERIFY(r.pasted);
    QCOMPARE(r.datesView, ClipPaste::DatesView);
    QCOMPARE(r.lastRow, 1);
    QCOMPARE(c.dates.size(), 2);
    QVERIFY(c.alarms.isEmpty());

    // A drop decides the other way round: for dates and alarms together dropKind answers Alarms,
    // and after narrowing to that kind only the alarm is left to paste.
    r = ClipPaste::pasteSubItems(c, ClipPaste::DatesTab, ClipPaste::narrowedTo(both, DropKind::Alarms));
    QCOMPARE(r.datesView, ClipPaste::AlarmsView);
    QCOMPARE(c.alarms.size(), 1);
}

// The rows fix the precedence. A bitmap goes before contacts; of two kinds offered together the
// one with the higher number wins, so 0 and 1 give Addresses and 3 and 4 give Alarms. Text is
// looked at only when it comes without a block.
void TestClipPaste::dropKind_data()
{
    QTest::addColumn<QList<int>>("kinds"); // ClipKind values offered
    QTest::addColumn<bool>("bitmap");
    QTest::addColumn<QString>("text");
    QTest::addColumn<DropKind>("expected");
    // Null and not merely empty: the test sets the text only when it is not null, so these rows
    // offer no text at all.
    const QString none;
    QTest::newRow("bitmap with contacts") << QList<int>{0} << true << none << DropKind::Bitmap;
    QTest::newRow("contacts") << QList<int>{0} << false << none << DropKind::Contacts;
    QTest::newRow("contacts and addresses") << QList<int>{0, 1} << false << none << DropKind::Addresses;
    QTest::newRow("addresses and phones") << QList<int>{1, 2} << false << none << DropKind::Phones;
    QTest::newRow("dates and alarms") << QList<int>{3, 4} << false << none << DropKind::Alarms;
    QTest::newRow("dates and text") << QList<int>{3} << false << QStringLiteral("a@b.c") << DropKind::Dates;
    QTest::newRow("card text") << QList<int>{} << false << QStringLiteral("BEGIN:VCARD") << DropKind::Contacts;
    QTest::newRow("named text") << QList<int>{} << false << QStringLiteral("A <a@b.c>") << DropKind::Contacts;
    QTest::newRow("url text") << QList<int>{} << false << QStringLiteral("http://a") << DropKind::Addresses;
    // A bare address could also make a contact, but as a drop it counts as an address.
    QTest::newRow("bare text") << QList<int>{} << false << QStringLiteral("a@b.c") << DropKind::Addresses;
    QTest::newRow("other text") << QList<int>{} << false << QStringLiteral("abc") << DropKind::None;
    QTest::newRow("nothing") << QList<int>{} << false << none << DropKind::None;
}

void TestClipPaste::dropKind()
{
    QFETCH(QList<int>, kinds);
    QFETCH(bool, bitmap);
    QFETCH(QString, text);
    ClipContent content;
    // The const view keeps the loop from detaching, and so copying, the shared list.
    for (int k : std::as_const(kinds))
        content.setBlock(static_cast<ClipKind>(k), QByteArray(5, '\0'));
    content.hasBitmap = bitmap;
    if (!text.isNull())
        content.text = text;
    // QTEST fetches the expected column itself, which is why there is no QFETCH for it above.
    QTEST(ClipPaste::dropKind(content), "expected");
}

void TestClipPaste::dropAccepts()
{
    QVERIFY(ClipPaste::dropAccepts(withBlock(ClipKind::Dates, {})));
    ClipContent bitmap;
    bitmap.hasBitmap = true;
    QVERIFY(ClipPaste::dropAccepts(bitmap));
    QVERIFY(ClipPaste::dropAccepts(withText(QStringLiteral("ftp://x"))));
    QVERIFY(!ClipPaste::dropAccepts(withText(QStringLiteral("ftp:"))));
    QVERIFY(!ClipPaste::dropAccepts({}));
}

// A drop of a picture with contacts sets the photo only: the contacts block does not follow.
void TestClipPaste::narrowedAlarms()
{
    ClipContent content = withBlock(ClipKind::Contacts, QByteArray(5, '\0'));
    content.hasBitmap = true;
    content.text = QStringLiteral("x");
    // Contacts and a bitmap together give the kind Bitmap, so it is this kind that is narrowed to
    // here; narrowing to alarms is covered by datesTab.
    const ClipContent narrowed = ClipPaste::narrowedTo(content, ClipPaste::dropKind(content));
    QVERIFY(narrowed.hasBitmap);
    QVERIFY(!narrowed.has(ClipKind::Contacts));
    // The text is kept when narrowing, unlike the blocks of other kinds.
    QCOMPARE(narrowed.text, content.text);
}

ZORVIK_TEST_GUILESS_MAIN(TestClipPaste)
#include "tst_clippaste.moc"
