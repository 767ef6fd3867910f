/*
 * Checks how two contacts become one: what the merged contact holds, when a merge is refused and
 * how it is undone. Two versions of the same person go either straight to ContactMerge::merged,
 * which fills a result contact, or into a ContactDocument for merge and mergeAll, which change its
 * list and hand back records for undo. Each test builds its own DuplicateFinder for France, and
 * its phone and name keys say which details are equal. Indices are positions in doc.contacts, so
 * the order the document gives its contacts matters. Records from mergeAll are undone last first.
 */
#include "duplicates_helper.h"

#include "data/ContactDocument.h"
#include "data/Limits.h"
#include "duplicates/ContactMerge.h"
#include "duplicates/DuplicateFinder.h"
#include "interchange/RtfPlainText.h"

#include <QTest>
#include "TestMain.h"

using namespace DupTest;

namespace {

// Dates::make takes the day before the month: 5, 3, 1970 is 5 March 1970.
CDateNaissance date(quint16 type, int day, int month, int year, const QString& annotation = {})
{
    CDateNaissance d;
    d.type = type;
    d.date = Dates::make(day, month, year);
    d.annotation = annotation;
    return d;
}

QByteArray smallDib(quint8 shade)
{
    // A 1x1 24-bit packed bitmap.
    QByteArray dib(40, '\0');
    // The first 40 bytes are a BITMAPINFOHEADER with little-endian fields, so writing the low byte
    // of each is enough: header size 40, width 1, height 1, one plane, 24 bits per pixel. The
    // fields left at zero mean no compression and no palette.
    dib[0] = 40;
    dib[4] = 1;
    dib[8] = 1;
    dib[12] = 1;
    dib[14] = 24;
    dib += QByteArray(3, char(shade));
    // Each row of a DIB is padded to a multiple of four bytes, so the three colour bytes need one
    // more, for 44 bytes in all.
    dib += QByteArray(1, '\0');
    return dib;
}

// The kept record: a mobile, a postal and an e-mail address, a birth date, an alarm, a key.
CAbonne keptContact()
{
    CAbonne c = person(QStringLiteral("Dupont"), QStringLiteral("Jean"),
                       {phone(QStringLiteral("06 12 34 56 78")), phone(QStringLiteral("01 40 00 00 00"))},
                       {postal(QStringLiteral("1 rue Haute\r\n69001 Lyon"), France), email(QStringLiteral("jean@exemple.fr"))});
    // phone() makes Generic numbers. The kept mobile gets its own type so that a test can tell it
    // from the other contact's Generic entry for the same number.
    c.phones[0].type = CTelephone::Mobile;
    c.dates = {date(CDateNaissance::Birth, 5, 3, 1970)};
    c.alarms = {CAlarme{Dates::make(1, 6, 2027), QStringLiteral("Rappeler")}};
    c.keys = {CSecurite{QStringLiteral("1234"), QStringLiteral("Code porte")}};
    c.listsMask = 0x1;
    c.notes = QStringLiteral("Client depuis 2001");
    c.dossier = QStringLiteral("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}{\\colortbl ;\\red255\\green0\\blue0;}"
                               "\\pard\\cf1\\f0 Premier dossier\\par}");
    c.voice = QByteArray("RIFF-kept");
    return c;
}

// The same person imported again: some details written another way, some new.
CAbonne otherContact()
{
    // Compared with the kept contact, the name differs in case, the first phone is in
    // international form, the postal address has another case and a comma, and the first e-mail
    // has another case. The second phone and the second e-mail are new.
    CAbonne c = person(QStringLiteral("DUPONT"), QStringLiteral("jean"),
                       {phone(QStringLiteral("+33 6 12 34 56 78")), phone(QStringLiteral("04 78 11 22 33"), France)},
                       {postal(QStringLiteral("1, RUE HAUTE\r\n69001 LYON"), France), email(QStringLiteral("JEAN@Exemple.fr")),
                        email(QStringLiteral("jdupont@travail.fr"))});
    c.phones[0].annotation = QStringLiteral("portable");
    // Same type and day as the kept birth date, plus an annotation the kept one lacks; the feast
    // day is new.
    c.dates = {date(CDateNaissance::Birth, 5, 3, 1970, QStringLiteral("anniversaire")),
               date(CDateNaissance::Feast, 24, 6, 2000)};
    // The first alarm equals the kept one but for case; the second has another day and text.
    c.alarms = {CAlarme{Dates::make(1, 6, 2027), QStringLiteral("RAPPELER")},
                CAlarme{Dates::make(2, 6, 2027), QStringLiteral("Relancer")}};
    c.keys = {CSecurite{QStringLiteral("1234"), QStringLiteral("code porte")},
              CSecurite{QStringLiteral("abcd"), QStringLiteral("Wifi")}};
    // A different bit from the kept contact's 0x1, so the union 0x5 can be told from either mask
    // alone.
    c.listsMask = 0x4;
    c.company = QStringLiteral("ACME");
    c.notes = QStringLiteral("Importé du téléphone");
    // Font and colour numbers clash with the kept dossier on purpose of the data: \\cf1 is blue
    // here and red there, and Arial is \\f1 here and \\f0 there.
    c.dossier = QStringLiteral("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\froman Times;}{\\f1\\fswiss Arial;}}"
                               "{\\colortbl ;\\red0\\green0\\blue255;}\\pard\\f1\\cf1 Second dossier\\par}");
    c.photo.SetFromDib(smallDib(0x80));
    c.voice = QByteArray("RIFF-other");
    return c;
}

// insertContact decides where each contact goes, so positions should be read from the document and
// not assumed from the argument list. The modified flag is cleared last, so that a test sees
// whether the merge itself sets it.
ContactDocument documentWith(const QList<CAbonne>& contacts)
{
    ContactDocument d;
    for (const CAbonne& c : contacts)
        d.insertContact(c);
    d.modified = false;
    return d;
}

} // namespace

// Qt Test runs the private slots as tests and calls undoRestoresExactly once per row of its _data
// slot. The class is declared in a .cpp file, so its moc output has to be included at the end.
// There is no shared fixture: a test that changes a contact or document changes its own copy.
class TestContactMerge : public QObject
{
    Q_OBJECT

private slots:
    // Fixes the exact content and order of a merge: kept items first in their own spelling, then
    // those of the other contact that have no equal. For phones that is 2 + 2 - 1 = 3, since 06 12
    // 34 56 78 and +33 6 12 34 56 78 are one number in France.
    void keepsEverySubItemOnce()
    {
        const DuplicateFinder finder(countries(), France);
        const CAbonne kept = keptContact();
        const CAbonne other = otherContact();
        CAbonne m;
        QCOMPARE(ContactMerge::merged(kept, other, finder, m), ContactMerge::Result::Ok);

        QCOMPARE(m.name, kept.name);
        QCOMPARE(m.firstName, kept.firstName);
        // The mobile is held once, in the kept form, and takes the other's annotation.
        QCOMPARE(m.phones.size(), 3);
        QCOMPARE(m.phones[0].number, QStringLiteral("06 12 34 56 78"));
        QCOMPARE(m.phones[0].type, quint16(CTelephone::Mobile));
        QCOMPARE(m.phones[0].annotation, QStringLiteral("portable"));
        QCOMPARE(m.phones[1], kept.phones[1]);
        QCOMPARE(m.phones[2], other.phones[1]);
        // Two of the other's three addresses match kept ones in spite of case and the comma, so 2
        // + 3 - 2 = 3 remain, and the first two must keep the kept spelling.
        QCOMPARE(m.addresses.size(), 3);
        QCOMPARE(m.addresses[0], kept.addresses[0]);
        QCOMPARE(m.addresses[1], kept.addresses[1]);
        QCOMPARE(m.addresses[2], other.addresses[2]);
        QCOMPARE(m.dates.size(), 2);
        // The birth date is held once, yet the annotation found on the other contact fills the
        // kept one's empty annotation.
        QCOMPARE(m.dates[0].annotation, QStringLiteral("anniversaire"));
        QCOMPARE(m.dates[1], other.dates[1]);
        QCOMPARE(m.alarms, (QList<CAlarme>{kept.alarms[0], other.alarms[1]}));
        QCOMPARE(m.keys, (QList<CSecurite>{kept.keys[0], other.keys[1]}));
        // Membership is the union of both masks: 0x1 | 0x4 = 0x5.
        QCOMPARE(m.listsMask, quint64(0x5));
        QCOMPARE(m.company, QStringLiteral("ACME"));
        // The photo comes from the other, which had one; the kept voice stays.
        QVERIFY(m.photo == other.photo);
        QCOMPARE(m.voice, kept.voice);
        // Both notes and both dossiers, the kept one first.
        QCOMPARE(m.notes, QStringLiteral("Client depuis 2001\r\nImporté du téléphone"));
        QVERIFY(m.dossierIsRichText());
        // The order is checked on the converted text, because the RTF source also holds tables and
        // control words.
        const QString text = RtfPlainText::convert(m.dossier);
        QVERIFY2(text.indexOf(QStringLiteral("Premier dossier")) >= 0
                     && text.indexOf(QStringLiteral("Premier dossier")) < text.indexOf(QStringLiteral("Second dossier")),
                 qPrintable(text));
    }

    // Every sub-item of both contacts is in the result, or an equal one is.
    void losesNothing()
    {
        const DuplicateFinder finder(countries(), France);
        const CAbonne kept = keptContact();
        const CAbonne other = otherContact();
        CAbonne m;
        QCOMPARE(ContactMerge::merged(kept, other, finder, m), ContactMerge::Result::Ok);
        // Phones are compared by their international form, since a merged number may be written
        // differently from its source. Comparing the number strings would fail for the other
        // contact's +33 form of the mobile.
        const PhoneKey& keys = finder.phoneKey();
        for (const CAbonne* source : {&kept, &other}) {
            for (const CTelephone& t : source->phones) {
                QVERIFY(std::any_of(m.phones.cbegin(), m.phones.cend(),
                                    [&](const CTelephone& x) { return keys.international(x) == keys.international(t); }));
            }
            for (const CAdresse& a : source->addresses) {
                // The type has to match as well as the text, so a postal address cannot stand in
                // for an e-mail. The name key absorbs the differences of case and punctuation.
                QVERIFY(std::any_of(m.addresses.cbegin(), m.addresses.cend(), [&](const CAdresse& x) {
                    return x.type == a.type && finder.nameKey().equal(x.text, a.text);
                }));
            }
            for (const CDateNaissance& d : source->dates) {
                QVERIFY(std::any_of(m.dates.cbegin(), m.dates.cend(),
                                    [&](const CDateNaissance& x) { return x.type == d.type && x.date == d.date; }));
            }
            // The secret alone is compared, because the label may survive in the other contact's
            // spelling: Code porte for code porte.
            for (const CSecurite& k : source->keys) {
                QVERIFY(std::any_of(m.keys.cbegin(), m.keys.cend(),
                                    [&](const CSecurite& x) { return x.secret == k.secret; }));
            }
            // Holds because notes are joined with a line break and neither part is altered.
            QVERIFY(m.notes.contains(source->notes));
        }
    }

    // With nothing on the kept side there is nothing to join: notes and dossier must come through
    // character for character, with no leading line break and no rewritten RTF. The name still
    // comes from the kept contact.
    void emptyKeptTakesTheOthers()
    {
        const DuplicateFinder finder(countries(), France);
        CAbonne kept = person(QStringLiteral("Dupont"), QStringLiteral("Jean"));
        const CAbonne other = otherContact();
        CAbonne m;
        QCOMPARE(ContactMerge::merged(kept, other, finder, m), ContactMerge::Result::Ok);
        QCOMPARE(m.phones, other.phones);
        QCOMPARE(m.addresses.size(), 3);
        QCOMPARE(m.notes, other.notes);
        QCOMPARE(m.dossier, other.dossier);
        QCOMPARE(m.voice, other.voice);
        QCOMPARE(m.name, kept.name);
    }

    // One plain and one rich dossier must give a rich one, with the kept text first even though it
    // is the plain side.
    void plainDossiersJoin()
    {
        const DuplicateFinder finder(countries(), France);
        CAbonne kept = person(QStringLiteral("A"), {});
        CAbonne other = person(QStringLiteral("A"), {});
        kept.dossier = QStringLiteral("ligne du premier");
        other.dossier = QStringLiteral("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 texte riche\\par}");
        CAbonne m;
        QCOMPARE(ContactMerge::merged(kept, other, finder, m), ContactMerge::Result::Ok);
        QVERIFY(m.dossierIsRichText());
        const QString text = RtfPlainText::convert(m.dossier);
        QVERIFY2(text.indexOf(QStringLiteral("ligne du premier")) < text.indexOf(QStringLiteral("texte riche")), qPrintable(text));
        // A missing text has index -1, which would satisfy the order check above, so its presence
        // is tested separately.
        QVERIFY(text.indexOf(QStringLiteral("ligne du premier")) >= 0);
    }

    // A merge that would exceed a limit is refused as a whole. The kept contact is filled to
    // exactly Limits::MaxPhones, so one new number is already too many.
    void limitsRefuseAndLeaveTheFileAlone()
    {
        const DuplicateFinder finder(countries(), France);
        CAbonne kept = person(QStringLiteral("Dupont"), QStringLiteral("Jean"));
        // Pads the counter to six digits, which gives distinct numbers: i = 7 becomes 01 40
        // 000007.
        for (int i = 0; i < Limits::MaxPhones; ++i)
            kept.phones.append(phone(QStringLiteral("01 40 %1").arg(i, 6, 10, QLatin1Char('0'))));
        const CAbonne other = person(QStringLiteral("Dupont"), QStringLiteral("Jean"), {phone(QStringLiteral("06 99 99 99 99"))});
        ContactDocument doc = documentWith({kept, other});
        // A full copy taken before the call, to show that the refused merge changed neither the
        // contacts nor, with the check below, the modified flag.
        const ContactDocument before = doc;
        ContactMerge::Record record;
        QCOMPARE(ContactMerge::merge(doc, 0, 1, finder, &record), ContactMerge::Result::TooManyPhones);
        QCOMPARE(doc.contacts, before.contacts);
        QVERIFY(!doc.modified);
        QCOMPARE(ContactMerge::messageId(ContactMerge::Result::TooManyPhones), 1046);
        // A phone the kept contact already holds does not count.
        const CAbonne same = person(QStringLiteral("Dupont"), QStringLiteral("Jean"), {phone(QStringLiteral("+33 1 40 00 00 07"))});
        // This is the number generated for i = 7 in its international form. The limit applies to
        // the merged list, so an equal phone leaves the count at MaxPhones and the merge goes
        // through.
        CAbonne m;
        QCOMPARE(ContactMerge::merged(kept, same, finder, m), ContactMerge::Result::Ok);
        QCOMPARE(m.phones.size(), Limits::MaxPhones);
    }

    // With a single contact, 0 is the sole valid index. The same index twice gives SameContact,
    // while one past the end and a negative one give BadIndex; the list stays as it was.
    void badIndices()
    {
        const DuplicateFinder finder(countries(), France);
        ContactDocument doc = documentWith({keptContact()});
        QCOMPARE(ContactMerge::merge(doc, 0, 0, finder, nullptr), ContactMerge::Result::SameContact);
        QCOMPARE(ContactMerge::merge(doc, 0, 1, finder, nullptr), ContactMerge::Result::BadIndex);
        QCOMPARE(ContactMerge::merge(doc, -1, 0, finder, nullptr), ContactMerge::Result::BadIndex);
        QCOMPARE(doc.contacts.size(), 1);
    }

    // Positions in the five-contact list, where 1 to 3 are the Duponts. The rows put the removed
    // contact after the kept one, before it, and right next to it, because removing an earlier
    // contact shifts the positions behind it.
    void undoRestoresExactly_data()
    {
        QTest::addColumn<int>("keep");
        QTest::addColumn<int>("other");
        QTest::newRow("other after") << 1 << 3;
        QTest::newRow("other before") << 3 << 1;
        QTest::newRow("neighbours") << 2 << 1;
    }

    void undoRestoresExactly()
    {
        QFETCH(int, keep);
        QFETCH(int, other);
        const DuplicateFinder finder(countries(), France);
        CAbonne k = keptContact();
        CAbonne o = otherContact();
        o.name = QStringLiteral("Dupont"); // same sort place as the kept one
        ContactDocument doc = documentWith({person(QStringLiteral("Aubert"), {}), k, o,
                                            person(QStringLiteral("Dupont"), QStringLiteral("Jean"), {phone(QStringLiteral("0611111111"))}),
                                            person(QStringLiteral("Zola"), {})});
        // The whole list is compared after the undo. Three contacts named Dupont leave their order
        // among themselves open to a plain sorted insertion, so undo has to bring back the exact
        // positions.
        const QList<CAbonne> before = doc.contacts;
        const CAbonne keptBefore = doc.contacts[keep];
        const CAbonne otherBefore = doc.contacts[other];

        ContactMerge::Record record;
        QCOMPARE(ContactMerge::merge(doc, keep, other, finder, &record), ContactMerge::Result::Ok);
        QCOMPARE(doc.contacts.size(), before.size() - 1);
        QVERIFY(doc.modified);
        // The merged contact is looked up through record.mergedIndex, not keep, which may no
        // longer be its position once the other contact is gone.
        QCOMPARE(doc.contacts[record.mergedIndex], record.merged);
        QVERIFY(!doc.contacts.contains(otherBefore));
        QCOMPARE(record.kept, keptBefore);
        QCOMPARE(record.other, otherBefore);

        QVERIFY(ContactMerge::undo(doc, record));
        QCOMPARE(doc.contacts, before);
    }

    // Each pair is {keep, other}, in positions of the list as it was before the first merge. After
    // {1, 0} the contacts have moved, yet {1, 2} and {4, 3} still name the original ones.
    void mergeAllThenUndoOneByOne()
    {
        const DuplicateFinder finder(countries(), France);
        const CAbonne a = person(QStringLiteral("Dupont"), QStringLiteral("Jean"), {phone(QStringLiteral("0612345678"))});
        const CAbonne b = person(QStringLiteral("Dupont"), QStringLiteral("Jean"), {phone(QStringLiteral("+33612345678"))},
                                 {email(QStringLiteral("j@d.fr"))});
        const CAbonne c = person(QStringLiteral("DUPONT"), QStringLiteral("Jean"), {}, {email(QStringLiteral("J@D.fr"))});
        const CAbonne x = person(QStringLiteral("Martin"), QStringLiteral("Paul"), {phone(QStringLiteral("0140000000"))});
        const CAbonne y = person(QStringLiteral("martin"), QStringLiteral("paul"), {phone(QStringLiteral("01 40 00 00 00"))});
        ContactDocument doc = documentWith({a, b, c, x, y});
        const QList<CAbonne> original = doc.contacts;

        // As the search reports them: keep 1 of {0,1,2}, keep 4 of {3,4}.
        const ContactMerge::Outcome outcome = ContactMerge::mergeAll(doc, {{1, 0}, {1, 2}, {4, 3}}, finder);
        QCOMPARE(outcome.result, ContactMerge::Result::Ok);
        QCOMPARE(outcome.records.size(), 3);
        QCOMPARE(doc.contacts.size(), 2);
        // The three Duponts share one phone, 0612345678 or +33612345678, and one e-mail that
        // differs in case, so a single entry of each remains.
        QCOMPARE(doc.contacts[0].phones.size(), 1);
        QCOMPARE(doc.contacts[0].addresses.size(), 1);
        // The lower-case spelling shows that contact 4 was kept and not contact 3.
        QCOMPARE(doc.contacts[1].name, QStringLiteral("martin"));

        QList<QList<CAbonne>> states;
        // A record describes the list as its own merge left it, so the last merge is undone first.
        // The list grows from 2 contacts to 3, 4 and then 5.
        for (qsizetype i = outcome.records.size() - 1; i >= 0; --i) {
            QVERIFY(ContactMerge::undo(doc, outcome.records[i]));
            states.append(doc.contacts);
        }
        QCOMPARE(doc.contacts, original);
        QCOMPARE(states[0].size(), 3);
        QCOMPARE(states[1].size(), 4);
    }

    // The first pair removes contact 1, which the second pair then wants to keep. mergeAll stops
    // there with BadIndex but leaves the first merge in place, with its record for undo: three
    // contacts become two.
    void mergeAllStopsAtARemovedContact()
    {
        const DuplicateFinder finder(countries(), France);
        ContactDocument doc = documentWith({person(QStringLiteral("A"), {}), person(QStringLiteral("B"), {}),
                                            person(QStringLiteral("C"), {})});
        const ContactMerge::Outcome outcome = ContactMerge::mergeAll(doc, {{0, 1}, {1, 2}}, finder);
        QCOMPARE(outcome.result, ContactMerge::Result::BadIndex);
        QCOMPARE(outcome.records.size(), 1);
        QCOMPARE(doc.contacts.size(), 2);
    }

    void undoAfterOtherChanges()
    {
        const DuplicateFinder finder(countries(), France);
        const CAbonne k = keptContact();
        const CAbonne o = otherContact();
        ContactDocument doc = documentWith({k, o, person(QStringLiteral("Zola"), {})});
        ContactMerge::Record record;
        QCOMPARE(ContactMerge::merge(doc, 0, 1, finder, &record), ContactMerge::Result::Ok);
        // Inserted between merge and undo, this contact can move the merged one away from its
        // recorded index, and undo must still find it. Counts go 3, 2, 3 and back to 4; the checks
        // use contains because positions are not promised here.
        doc.insertContact(person(QStringLiteral("Aubert"), {}));
        QVERIFY(ContactMerge::undo(doc, record));
        QCOMPARE(doc.contacts.size(), 4);
        QVERIFY(doc.contacts.contains(k));
        QVERIFY(doc.contacts.contains(o));
        QVERIFY(!doc.contacts.contains(record.merged));

        // Once the merged contact is gone, there is nothing to undo.
        ContactMerge::Record again;
        // Positions are looked up afresh, since the insertion and the undo may have moved both
        // contacts.
        const int ki = int(doc.contacts.indexOf(k));
        const int oi = int(doc.contacts.indexOf(o));
        QCOMPARE(ContactMerge::merge(doc, ki, oi, finder, &again), ContactMerge::Result::Ok);
        doc.contacts.removeAt(again.mergedIndex);
        QVERIFY(!ContactMerge::undo(doc, again));
    }
};

ZORVIK_TEST_GUILESS_MAIN(TestContactMerge)
#include "tst_contactmerge.moc"
