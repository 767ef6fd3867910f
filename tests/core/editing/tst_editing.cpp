/*
 * Checks the editing operations on a contact document and on the parts of one contact: sorted
 * insertion, moves, removals, limits, defaults from the settings and list membership. The
 * operations change the data passed in and answer by return value, such as the new index, -1 for a
 * refusal or an empty result, or a message number with 0 for no objection. Contacts, keys and
 * lists stay sorted, so an index held before a call may be stale afterwards and the returned one
 * takes its place. Tests build their own data and do not rely on each other.
 */
#include "app/SettingsStore.h"
#include "data/ContactDocument.h"
#include "data/Limits.h"
#include "editing/ContactEditing.h"
#include "editing/KeyEditing.h"
#include "editing/ListEditing.h"
#include "editing/SubItemEditing.h"

#include "ContactBuilder.h"
#include "TestMain.h"
#include <QTemporaryDir>
#include <QTest>

namespace {

// Gives one string per contact in document order. Notes are added after a # so that contacts with
// equal names can be told apart when insertion order is checked. An empty first name leaves a
// trailing space, as in "B ".
QStringList order(const ContactDocument& doc)
{
    QStringList result;
    for (const CAbonne& c : doc.contacts)
        result << c.displayName() + (c.notes.isEmpty() ? QString() : u'#' + c.notes);
    return result;
}

QStringList titles(const CAbonne& c)
{
    QStringList result;
    for (const CSecurite& k : c.keys)
        result << k.title;
    return result;
}

} // namespace

class TestEditing : public QObject
{
    Q_OBJECT
private slots:
    // The returned index is where the contact landed. Martin enters an empty document and the next
    // two sort before what is there, so all three get 0.
    void addContactKeepsTheSort()
    {
        ContactDocument doc;
        QCOMPARE(
            ContactEditing::addContact(doc, ContactBuilder(QStringLiteral("Martin"), QStringLiteral("Luc"))),
            0);
        QCOMPARE(
            ContactEditing::addContact(doc, ContactBuilder(QStringLiteral("Dupont"), QStringLiteral("Paul"))),
            0);
        QCOMPARE(
            ContactEditing::addContact(doc, ContactBuilder(QStringLiteral("Dupont"), QStringLiteral("Anne"))),
            0);
        // Equal under the comparison: after the existing one.
        QCOMPARE(
            ContactEditing::addContact(doc, ContactBuilder(QStringLiteral("dupont"), QStringLiteral("Paul"))
                                                .notes(QStringLiteral("new"))),
            2);
        QCOMPARE(order(doc), (QStringList{QStringLiteral("Dupont Anne"), QStringLiteral("Dupont Paul"),
                                          QStringLiteral("dupont Paul#new"), QStringLiteral("Martin Luc")}));
    }

    // A rename can break the sort, so the contact moves: Albert at 0 becomes Zoé and ends at 2,
    // behind Bernard and Claude. Index 7 in a list of three is refused with -1 and the document
    // keeps its contacts.
    void replaceMovesARenamedContact()
    {
        ContactDocument doc;
        for (const char* n : {"Albert", "Bernard", "Claude"})
            ContactEditing::addContact(doc, ContactBuilder(QString::fromLatin1(n), {}));
        QCOMPARE(ContactEditing::replaceContact(doc, 0, ContactBuilder(QStringLiteral("Zoé"), {})), 2);
        QCOMPARE(doc.contacts.first().name, QStringLiteral("Bernard"));
        QCOMPARE(ContactEditing::replaceContact(doc, 7, ContactBuilder(QStringLiteral("X"), {})), -1);
        QCOMPARE(doc.contacts.size(), 3);
    }

    void contactLimit()
    {
        ContactDocument doc;
        // Fills the document directly with default contacts and leaves exactly one free place.
        doc.contacts.resize(Limits::MaxContacts - 1);
        QCOMPARE(ContactEditing::checkCanAddContact(doc), 0);
        QVERIFY(ContactEditing::addContact(doc, ContactBuilder(QStringLiteral("Last"), {})) >= 0);
        QCOMPARE(ContactEditing::checkCanAddContact(doc), 1025);
        // addContact applies the limit itself, so a caller that skips checkCanAddContact still
        // cannot exceed it.
        QCOMPARE(ContactEditing::addContact(doc, ContactBuilder(QStringLiteral("Over"), {})), -1);
        QCOMPARE(doc.contacts.size(), Limits::MaxContacts);
    }

    void bulkInsertEqualsOneByOne()
    {
        ContactDocument a;
        for (const char* n : {"Dupont", "Martin", "Bernard"})
            ContactEditing::addContact(a, ContactBuilder(QString::fromLatin1(n), QStringLiteral("X")));
        // Copied after the three starting contacts and before the additions, so both ways of
        // inserting begin from the same document.
        ContactDocument b = a;
        const QList<CAbonne> added = {
            ContactBuilder(QStringLiteral("martin"), QStringLiteral("x")).notes(QStringLiteral("1")),
            ContactBuilder(QStringLiteral("Adam"), {}).notes(QStringLiteral("2")),
            ContactBuilder(QStringLiteral("MARTIN"), QStringLiteral("X")).notes(QStringLiteral("3"))};
        for (const CAbonne& c : added)
            ContactEditing::addContact(a, c);
        b.insertContacts(added);
        // The two added Martins compare equal to the one already there. Both ways must place them
        // behind it in the order given, Martin, martin#1, MARTIN#3, so a bulk insert that
        // reordered equal contacts would fail here.
        QCOMPARE(order(b), order(a));
    }

    void removeFromTheHighestIndex()
    {
        ContactDocument doc;
        for (const char* n : {"A", "B", "C", "D", "E"})
            ContactEditing::addContact(doc, ContactBuilder(QString::fromLatin1(n), {}));
        // Rows of a list sorted by another column come in any order.
        const int current = ContactEditing::removeContacts(doc, {3, 0, 4, 3}, 4);
        // Rows 0, 3 and 4 go, and the repeated 3 counts once. Removing in ascending order would
        // shift the rest: once A is gone, index 3 is E and no longer D. The current row 4 no
        // longer exists, so 1, the last row left, is returned.
        QCOMPARE(order(doc), (QStringList{QStringLiteral("B "), QStringLiteral("C ")}));
        QCOMPARE(current, 1);
        // With no contact left there is no current row, hence -1.
        QCOMPARE(ContactEditing::removeContacts(doc, {0, 1}, 0), -1);
    }

    void newContactFromSettings()
    {
        // Keeps the settings file in a temporary folder, apart from any real settings. dir is
        // declared first so that the folder outlives the settings object that uses it.
        QTemporaryDir dir;
        SettingsStore settings(dir.filePath(QStringLiteral("s.ini")));
        settings.setSetting(QStringLiteral("DefaultPhotoAbonne"), QStringLiteral("Homme"));
        const CAbonne c = ContactEditing::newContact(settings, quint64(1) << 3, true);
        QCOMPARE(c.defaultPhoto, QStringLiteral("Homme"));
        QCOMPARE(c.listsMask, quint64(8));
        QCOMPARE(c.searchMark, 1);
        QCOMPARE(c.printFlag, quint16(0));
    }

    // The number selects the branch in both lambdas and the position in the list of expected
    // messages, so these must keep the same order.
    void subItemLimits_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("phones") << 0;
        QTest::newRow("addresses") << 1;
        QTest::newRow("keys") << 2;
    }

    void subItemLimits()
    {
        QFETCH(int, kind);
        CAbonne c;
        // insertKey returns an index, where 0 is a success, so it is compared with 0 to give the
        // same yes or no as the other two. All branches must also have one type, since the return
        // type of the lambda is deduced.
        const auto add = [&] {
            switch (kind) {
            case 0: return SubItemEditing::appendPhone(c, CTelephone());
            case 1: return SubItemEditing::appendAddress(c, CAdresse());
            default: return KeyEditing::insertKey(c, CSecurite{{}, QStringLiteral("k")}) >= 0;
            }
        };
        const auto check = [&] {
            switch (kind) {
            case 0: return SubItemEditing::checkCanAddPhone(c);
            case 1: return SubItemEditing::checkCanAddAddress(c);
            default: return KeyEditing::checkCanAddKey(c);
            }
        };
        // After 999 items one place is free and the check still answers 0. The 1000th goes in,
        // then both the check and the insertion itself refuse.
        for (int i = 0; i < 999; ++i)
            QVERIFY(add());
        QCOMPARE(check(), 0);
        QVERIFY(add()); // the 1000th
        QCOMPARE(check(), QList<int>({1046, 1049, 1043}).at(kind));
        QVERIFY(!add());
    }

    // appendPhone does not store a phone just as given: for a Command it resets the country 33 and
    // the numbering rule 2 to 0. Cycling the rule afterwards is refused, so it cannot come back
    // that way.
    void forcedFieldsOfTypes()
    {
        CTelephone t;
        t.type = CTelephone::Command;
        t.countryId = 33;
        t.numberingRule = 2;
        CAbonne c;
        SubItemEditing::appendPhone(c, t);
        QCOMPARE(c.phones[0].countryId, 0);
        QCOMPARE(c.phones[0].numberingRule, quint16(0));
        QVERIFY(!SubItemEditing::cycleNumberingRule(c.phones[0]));

        CAdresse email;
        email.type = CAdresse::Email;
        email.firstLine = QStringLiteral("Jo");
        email.text = QStringLiteral("jo@\r\nexample.org");
        email.countryId = 33;
        email.envelopeFormat = QStringLiteral("DL");
        email.countryAtEnd = 1;
        email.htmlFlag = 1;
        // The line break is taken out, so jo@ and example.org join into one address. First line
        // and HTML flag are kept, while country, envelope format and country position are reset.
        SubItemEditing::applyAddressType(email);
        QCOMPARE(email.text, QStringLiteral("jo@example.org"));
        QCOMPARE(email.firstLine, QStringLiteral("Jo"));
        QCOMPARE(email.htmlFlag, quint16(1));
        QVERIFY(email.countryId == 0 && email.envelopeFormat.isEmpty() && email.countryAtEnd == 0);

        // Starts from the adjusted e-mail, whose first line and HTML flag are still set, so this
        // shows that the Web type clears those two as well.
        CAdresse web = email;
        web.type = CAdresse::Web;
        SubItemEditing::applyAddressType(web);
        QVERIFY(web.firstLine.isEmpty());
        QCOMPARE(web.htmlFlag, quint16(0));

        CAdresse postal;
        postal.text = QStringLiteral("1 rue\r\nParis");
        postal.htmlFlag = 1;
        // A default CAdresse is treated as postal: its text keeps the line break, and only the
        // HTML flag is cleared.
        SubItemEditing::applyAddressType(postal);
        QCOMPARE(postal.text, QStringLiteral("1 rue\r\nParis"));
        QCOMPARE(postal.htmlFlag, quint16(0));
    }

    void doubleClickCycles()
    {
        CTelephone t;
        // Starts from the default rule 0 and goes through 1 and 2 back to 0.
        for (int expected : {1, 2, 0}) {
            QVERIFY(SubItemEditing::cycleNumberingRule(t));
            QCOMPARE(t.numberingRule, quint16(expected));
        }
        // The same column acts on a different field by type: countryAtEnd for a postal address,
        // htmlFlag for an e-mail. For Web nothing can be switched and false is returned.
        CAdresse a;
        QVERIFY(SubItemEditing::cycleCountryColumn(a));
        QCOMPARE(a.countryAtEnd, quint16(1));
        a.type = CAdresse::Email;
        QVERIFY(SubItemEditing::cycleCountryColumn(a));
        QCOMPARE(a.htmlFlag, quint16(1));
        a.type = CAdresse::Web;
        QVERIFY(!SubItemEditing::cycleCountryColumn(a));
    }

    void moveAndRemoveRows()
    {
        QList<int> rows = {10, 11, 12, 13};
        // The first row cannot go up and the last cannot go down, which -1 reports. Otherwise the
        // result is the new index of the moved row, so a caller can keep it selected.
        QCOMPARE(SubItemEditing::moveUp(rows, 0), -1);
        QCOMPARE(SubItemEditing::moveDown(rows, 3), -1);
        QCOMPARE(SubItemEditing::moveDown(rows, 1), 2);
        QCOMPARE(rows, (QList<int>{10, 12, 11, 13}));
        QCOMPARE(SubItemEditing::moveUp(rows, 1), 0);
        QCOMPARE(rows, (QList<int>{12, 10, 11, 13}));
        // The indices are unsorted and refer to the list before the removal: 12, 13 and 11 go and
        // 10 stays.
        SubItemEditing::removeRows(rows, {0, 3, 2});
        QCOMPARE(rows, QList<int>{10});
    }

    void dateValidation_data()
    {
        QTest::addColumn<int>("date");
        QTest::addColumn<int>("before");
        QTest::addColumn<int>("after");
        QTest::addColumn<int>("message");
        // These two rows sit on either side of the boundary: 177 + 176 = 353 days pass, while 177
        // + 177 = 354 are refused with 1095.
        QTest::newRow("ok") << int(Dates::make(1, 2, 2000)) << 177 << 176 << 0;
        QTest::newRow("overlap") << int(Dates::make(1, 2, 2000)) << 177 << 177 << 1095;
        QTest::newRow("no date") << 0 << 0 << 0 << 1132;
    }

    void dateValidation()
    {
        QFETCH(int, date);
        QFETCH(int, before);
        QFETCH(int, after);
        QFETCH(int, message);
        CDateNaissance d;
        d.date = date;
        d.daysBefore = static_cast<quint16>(before);
        d.daysAfter = static_cast<quint16>(after);
        QCOMPARE(SubItemEditing::validateDate(d), message);
        // An alarm without a date is refused with the same message as a date entry without one.
        QCOMPARE(SubItemEditing::validateAlarm(CAlarme{date, {}}), date == 0 ? 1132 : 0);
    }

    void firstLineSuggestions_data()
    {
        QTest::addColumn<QString>("civility");
        QTest::addColumn<QString>("firstName");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("both") << QStringLiteral("M.") << QStringLiteral("Luc")
                              << QStringList{QStringLiteral("M. Luc Martin"), QStringLiteral("M. Martin Luc"),
                                             QStringLiteral("Luc Martin"), QStringLiteral("Martin Luc"),
                                             QStringLiteral("Luc"), QStringLiteral("Martin")};
        // With an empty first name several of the six combinations become the same text. Each text
        // is offered once, without stray spaces or an empty line, which leaves two suggestions.
        QTest::newRow("civility only") << QStringLiteral("Dr") << QString()
                                       << QStringList{QStringLiteral("Dr Martin"), QStringLiteral("Martin")};
        QTest::newRow("neither") << QString() << QString() << QStringList{QStringLiteral("Martin")};
    }

    void firstLineSuggestions()
    {
        QFETCH(QString, civility);
        QFETCH(QString, firstName);
        QFETCH(QStringList, lines);
        QCOMPARE(SubItemEditing::firstLineSuggestions(civility, firstName, QStringLiteral("Martin")), lines);
    }

    void newSubItemsFromSettings()
    {
        QTemporaryDir dir;
        SettingsStore s(dir.filePath(QStringLiteral("s.ini")));
        s.setSetting(QStringLiteral("DefaultZoneTel"), QStringLiteral("01"));
        s.setSetting(QStringLiteral("DefaultPaysTel"), 33);
        s.setSetting(QStringLiteral("RegleNumerotation"), 2);
        s.setSetting(QStringLiteral("DefaultEnveloppeAdr"), QStringLiteral("DL"));
        s.setSetting(QStringLiteral("DefaultHTMLAdr"), 1);
        const CTelephone t = SubItemEditing::newPhone(s);
        // Zone, country and numbering rule come from the settings, while the type stays 0.
        QVERIFY(t.zone == QStringLiteral("01") && t.countryId == 33 && t.numberingRule == 2 && t.type == 0);
        const CAdresse a = SubItemEditing::newAddress(s);
        QVERIFY(a.envelopeFormat == QStringLiteral("DL") && a.htmlFlag == 1 && a.type == 0);
    }

    void keysSortedByTitle()
    {
        CAbonne c;
        QCOMPARE(KeyEditing::insertKey(c, CSecurite{QStringLiteral("1"), QStringLiteral("Banque")}), 0);
        QCOMPARE(KeyEditing::insertKey(c, CSecurite{QStringLiteral("2"), QStringLiteral("alarme")}), 0);
        // banque equals Banque when case is ignored, so it goes behind it, as equal contacts do.
        QCOMPARE(KeyEditing::insertKey(c, CSecurite{QStringLiteral("3"), QStringLiteral("banque")}), 2);
        QCOMPARE(titles(c), (QStringList{QStringLiteral("alarme"), QStringLiteral("Banque"), QStringLiteral("banque")}));
        // The new title sorts last, so the key moves from 0 to 2. Its secret "2" must move with
        // it, or titles and secrets would be mixed up.
        QCOMPARE(KeyEditing::renameKey(c, 0, QStringLiteral("Wifi")), 2);
        QCOMPARE(c.keys[2].secret, QStringLiteral("2"));
        // The result is the row to select next: removing the last of three gives 1, removing the
        // first of two gives 0, and an emptied list gives -1, as does a removal from it.
        QCOMPARE(KeyEditing::removeKey(c, 2), 1);
        QCOMPARE(KeyEditing::removeKey(c, 0), 0);
        QCOMPARE(KeyEditing::removeKey(c, 0), -1);
        QCOMPARE(KeyEditing::validateTitle(QString()), 1042);
        // A title longer than 64 characters is cut on insertion instead of being refused.
        KeyEditing::insertKey(c, CSecurite{{}, QString(70, u'x')});
        QCOMPARE(c.keys[0].title.size(), 64);
    }

    void listsCreateRenameDelete()
    {
        ContactDocument doc;
        QCOMPARE(ListEditing::create(doc, QStringLiteral("Travail")).index, 0);
        QCOMPARE(ListEditing::create(doc, QStringLiteral("Amis")).index, 0);
        QCOMPARE(ListEditing::create(doc, QStringLiteral("amis")).messageId, 1108);
        QCOMPARE(ListEditing::create(doc, QString()).messageId, 1019);
        // The bit belongs to the list and not to its position. Travail was created first and has
        // bit 1, but Amis with bit 2 sorts before it.
        QCOMPARE(doc.lists[0].bit, quint64(2));
        QCOMPARE(doc.lists[1].bit, quint64(1));

        CAbonne c = ContactBuilder(QStringLiteral("Martin"), {});
        ListEditing::setMembership(c, doc.lists, {true, true});
        QCOMPARE(c.listsMask, quint64(3));
        doc.contacts.append(c);

        // Case change alone is accepted; another list's name is not.
        QCOMPARE(ListEditing::rename(doc, 1, QStringLiteral("TRAVAIL")).messageId, 0);
        QCOMPARE(ListEditing::rename(doc, 1, QStringLiteral("AMIS")).messageId, 1108);
        QCOMPARE(ListEditing::rename(doc, 1, QStringLiteral("Boulot")).index, 1);
        // Agence sorts before Amis, so the list moves to index 0. It keeps bit 1, otherwise
        // contacts would change lists through a rename.
        QCOMPARE(ListEditing::rename(doc, 1, QStringLiteral("Agence")).index, 0);
        QCOMPARE(doc.lists[0].bit, quint64(1));

        // Deleting frees the bit, clears it from every contact, and the next list takes it.
        QVERIFY(ListEditing::remove(doc, 0));
        // The mask goes from 3 to 2. If bit 1 stayed set, the contact would silently join Famille,
        // the next list to receive that bit.
        QCOMPARE(doc.contacts[0].listsMask, quint64(2));
        QCOMPARE(ListEditing::create(doc, QStringLiteral("Famille")).messageId, 0);
        // Bits 1 and 2 are taken by Famille and Amis, so Zoo gets the lowest free one, 4.
        QCOMPARE(doc.lists[ListEditing::create(doc, QStringLiteral("Zoo")).index].bit, quint64(4));
        QCOMPARE(doc.lists[doc.findList(QStringLiteral("Famille"))].bit, quint64(1));
        // The answers follow the sorted lists Amis, Famille, Zoo; mask 2 matches only Amis.
        QCOMPARE(ListEditing::membership(doc.lists, doc.contacts[0]), (QList<bool>{true, false, false}));
    }

    void sixtyFourLists()
    {
        ContactDocument doc;
        // Names are created from L63 down to L00, each sorting before the others, so L00 ends up
        // first. The padding to two digits makes text order agree with number order.
        for (int i = 63; i >= 0; --i)
            QCOMPARE(ListEditing::create(doc, QStringLiteral("L%1").arg(i, 2, 10, QLatin1Char('0'))).messageId, 0);
        QCOMPARE(doc.lists.size(), 64);
        QCOMPARE(doc.lists.first().name, QStringLiteral("L00"));
        // A 64-bit mask has one bit per list, so no bit is left for a 65th and creation is refused
        // with 1002.
        QCOMPARE(ListEditing::checkCanCreate(doc), 1002);
        QCOMPARE(ListEditing::create(doc, QStringLiteral("Encore")).messageId, 1002);
        QCOMPARE(ListEditing::create(doc, QString(40, u'n')).messageId, 1002);
    }
};

ZORVIK_TEST_GUILESS_MAIN(TestEditing)
#include "tst_editing.moc"
