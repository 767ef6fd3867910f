/*
 * Checks which contacts survive search criteria and which rows a contact list shows, using one
 * small fixed document of three contacts. The data-driven tests build a fresh copy of that
 * document, mark every contact with reset(), narrow the marks with one refine() and compare what
 * marked() returns with the expected contact indexes. The later tests chain several refinements
 * and then feed the search marks to ContactFilter. Expected results are positions in doc.contacts,
 * so changing or reordering the sample contacts changes the expectations throughout.
 */
#include "data/ContactDocument.h"
#include "document/ContactFilter.h"
#include "search/ContactSearch.h"

#include <QTest>
#include "TestMain.h"

namespace {

// The three contacts overlap on purpose. The stem "boulang" occurs in all of them, but in a
// profession, a company and a key, so the group selected decides who matches. Contacts 0 and 1
// share the day 14 July, one as a birth and the other as a feast.
ContactDocument sampleDocument()
{
    ContactDocument doc;
    CAbonne a; // 0
    a.name = QStringLiteral("Dupont");
    a.profession = QStringLiteral("Boulanger");
    // List membership is a bit mask: 1 | 2 puts contact 0 in both lists, contact 1 below has only
    // bit 2, and contact 2 sets no mask at all.
    a.listsMask = 1 | 2;
    // Dates::make() takes day, month, year, so this is 14 July 1990.
    a.dates.append(CDateNaissance{CDateNaissance::Birth, Dates::make(14, 7, 1990), 0, 0, 0, QStringLiteral("Fête nationale")});
    a.phones.append(CTelephone{0, 0, 0, QStringLiteral("0102030405"), 33, QStringLiteral("75"), QStringLiteral("Bureau")});
    CAbonne b; // 1
    b.name = QStringLiteral("Été");
    b.company = QStringLiteral("ÉCOLE boulangerie");
    b.listsMask = 2;
    b.dates.append(CDateNaissance{CDateNaissance::Feast, Dates::make(14, 7, 2001), 0, 0, 0, {}});
    b.addresses.append(CAdresse{0, QStringLiteral("M. Été"), QStringLiteral("1 rue Haute"), 49, {}, 0, 0, QStringLiteral("DL"), 0});
    CAbonne c; // 2
    c.name = QStringLiteral("Martin");
    // This key is the only place where contact 2 holds the stem "boulang", so it shows whether the
    // key group was searched.
    c.keys.append(CSecurite{QStringLiteral("secret-boulanger"), QStringLiteral("Banque")});
    c.dates.append(CDateNaissance{CDateNaissance::OtherDate, Dates::make(1, 1, 2000), 0, 0, 0, {}});
    c.alarms.append(CAlarme{Dates::make(2, 2, 2026), QStringLiteral("Rappeler")});
    c.defaultPhoto = QStringLiteral("Ecole");
    doc.contacts = {a, b, c};
    return doc;
}

// Supplies the lookups that turn stored codes into searchable names. The contacts hold only 33, 49
// or "Ecole", so a hit on "france" or "faculté" can come only through these callbacks.
ContactSearch::Context context()
{
    ContactSearch::Context ctx;
    ctx.countryName = [](qint32 id) {
        // An id other than 33 or 49 yields an empty name, which gives a text search nothing to
        // find.
        return id == 33 ? QStringLiteral("France") : id == 49 ? QStringLiteral("Allemagne") : QString();
    };
    ctx.photoDisplayName = [](const QString& base) {
        return base == QStringLiteral("Ecole") ? QStringLiteral("Ecole - Faculté") : base;
    };
    return ctx;
}

SearchCriterion textCriterion(const QString& text, int groups, bool contains = true)
{
    SearchCriterion c;
    c.kind = contains ? SearchCriterion::Contains : SearchCriterion::DoesNotContain;
    c.text = text;
    c.groups = groups;
    return c;
}

} // namespace

// Qt Test runs each private slot as a test, and a slot ending in _data first fills the table for
// the slot of the same name, which then runs once per row.
class TestSearch : public QObject
{
    Q_OBJECT
private slots:
    void upperCasesAsciiOnly()
    {
        // Only a to z change: "é" stays as it is while the "t" between the two becomes "T". The
        // accent rows of the text table rest on this.
        QCOMPARE(ContactSearch::upperAscii(QStringLiteral("été abz-1")), QStringLiteral("éTé ABZ-1"));
    }

    void textCriteria_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("groups");
        QTest::addColumn<bool>("contains");
        QTest::addColumn<QList<int>>("kept");
        const int all = SearchCriterion::AllGroups;
        QTest::newRow("lower finds capitals") << QStringLiteral("boulang") << all << true << QList<int>{0, 1, 2};
        // The enumerators are cast to int because Qt Test checks that each streamed value has
        // exactly the type declared for its column.
        QTest::newRow("contact group only") << QStringLiteral("boulang") << int(SearchCriterion::ContactGroup) << true
                                            << QList<int>{0, 1};
        QTest::newRow("keys group only") << QStringLiteral("boulang") << int(SearchCriterion::KeyGroup) << true
                                         << QList<int>{2};
        // Upper-casing gives "éTé" for the search text but "ÉTé" for the stored name, so nothing
        // matches. Typed as "Été", both sides become "ÉTé" and contact 1 is found.
        QTest::newRow("accent not folded") << QStringLiteral("été") << all << true << QList<int>{};
        QTest::newRow("accent as written") << QStringLiteral("Été") << all << true << QList<int>{1};
        QTest::newRow("country of a phone") << QStringLiteral("france") << int(SearchCriterion::PhoneGroup) << true
                                            << QList<int>{0};
        QTest::newRow("country of an address") << QStringLiteral("allemagne") << int(SearchCriterion::AddressGroup)
                                               << true << QList<int>{1};
        QTest::newRow("envelope format") << QStringLiteral("dl") << int(SearchCriterion::AddressGroup) << true
                                         << QList<int>{1};
        // The stored photo name "Ecole" has no "faculté" in it, so this row passes only if the
        // display name from the context is searched.
        QTest::newRow("photo display name") << QStringLiteral("faculté") << int(SearchCriterion::ContactGroup) << true
                                            << QList<int>{2};
        QTest::newRow("date annotation") << QStringLiteral("nationale") << int(SearchCriterion::ContactGroup) << true
                                         << QList<int>{0};
        QTest::newRow("alarm reason") << QStringLiteral("rappeler") << int(SearchCriterion::ContactGroup) << true
                                      << QList<int>{2};
        // The negation looks only at the chosen group: contact 2 is kept although its key contains
        // the stem, because keys lie outside ContactGroup.
        QTest::newRow("does not contain") << QStringLiteral("boulang") << int(SearchCriterion::ContactGroup) << false
                                          << QList<int>{2};
        QTest::newRow("empty text does nothing") << QString() << all << true << QList<int>{0, 1, 2};
    }

    void textCriteria()
    {
        QFETCH(QString, text);
        QFETCH(int, groups);
        QFETCH(bool, contains);
        QFETCH(QList<int>, kept);
        ContactDocument doc = sampleDocument();
        ContactSearch::reset(doc);
        // refine() returns how many contacts are still marked, so the count and the list read by
        // marked() must agree.
        QCOMPARE(ContactSearch::refine(doc, textCriterion(text, groups, contains), context()), kept.size());
        QCOMPARE(ContactSearch::marked(doc), kept);
    }

    void dateCriteria_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("date");
        QTest::addColumn<QList<int>>("kept");
        // Contact 1's feast of 14 July 2001 falls before 2005 and is still not kept, since feasts
        // take no part in before and after comparisons. The row for the year 3000 confirms it with
        // a bound later than every sample date.
        QTest::newRow("before") << int(SearchCriterion::DateBefore) << int(Dates::make(1, 1, 2005)) << QList<int>{0, 2};
        QTest::newRow("before, feast never") << int(SearchCriterion::DateBefore) << int(Dates::make(1, 1, 3000))
                                             << QList<int>{0, 2};
        QTest::newRow("equal") << int(SearchCriterion::DateEqual) << int(Dates::make(1, 1, 2000)) << QList<int>{2};
        QTest::newRow("after") << int(SearchCriterion::DateAfter) << int(Dates::make(1, 1, 1995)) << QList<int>{2};
        // The year is ignored here and feasts do count: 14 July 1990 keeps the birth of 1990 and
        // the feast dated 2001.
        QTest::newRow("same day and month") << int(SearchCriterion::SameDayAndMonth) << int(Dates::make(14, 7, 1990))
                                            << QList<int>{0, 1};
        // A date of 0 means none was entered, and the criterion then leaves every mark in place.
        QTest::newRow("no date does nothing") << int(SearchCriterion::DateEqual) << 0 << QList<int>{0, 1, 2};
    }

    void dateCriteria()
    {
        QFETCH(int, kind);
        QFETCH(int, date);
        QFETCH(QList<int>, kept);
        ContactDocument doc = sampleDocument();
        ContactSearch::reset(doc);
        SearchCriterion c;
        c.kind = static_cast<SearchCriterion::Kind>(kind);
        c.date = date;
        // No context is passed, as comparing dates needs no country or photo names.
        ContactSearch::refine(doc, c);
        QCOMPARE(ContactSearch::marked(doc), kept);
    }

    void listCriteria_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<quint64>("mask");
        QTest::addColumn<QList<int>>("kept");
        // Mask 3 asks for both lists. Contact 0 has 3 and passes, contact 1 has only 2 and fails;
        // under InAny the shared bit 2 is enough to keep contact 1.
        QTest::newRow("in all") << int(SearchCriterion::InAll) << quint64(3) << QList<int>{0};
        QTest::newRow("in all, none checked") << int(SearchCriterion::InAll) << quint64(0) << QList<int>{0, 1, 2};
        QTest::newRow("in any") << int(SearchCriterion::InAny) << quint64(3) << QList<int>{0, 1};
        QTest::newRow("not in") << int(SearchCriterion::NotIn) << quint64(1) << QList<int>{1, 2};
    }

    void listCriteria()
    {
        QFETCH(int, kind);
        QFETCH(quint64, mask);
        QFETCH(QList<int>, kept);
        ContactDocument doc = sampleDocument();
        ContactSearch::reset(doc);
        SearchCriterion c;
        c.kind = static_cast<SearchCriterion::Kind>(kind);
        c.listMask = mask;
        ContactSearch::refine(doc, c);
        QCOMPARE(ContactSearch::marked(doc), kept);
    }

    void refinementsCombineAndResetReturnsAll()
    {
        ContactDocument doc = sampleDocument();
        // Opened on the members of list 2 only: contact 2 is never tested.
        ContactSearch::start(doc, {0, 1});
        // Contact 2 would match through its key, so a result of 2 rather than 3 shows that
        // refine() tests only the contacts still marked.
        QCOMPARE(ContactSearch::refine(doc, textCriterion(QStringLiteral("boulang"), SearchCriterion::AllGroups)), 2);
        QCOMPARE(ContactSearch::refine(doc, textCriterion(QStringLiteral("boulangerie"), SearchCriterion::AllGroups)), 1);
        QCOMPARE(ContactSearch::marked(doc), QList<int>{1});
        // Contact 0 lacks "boulangerie" and would satisfy this criterion, but the previous step
        // already dropped it. Only contact 1 is left to test, and it fails.
        QCOMPARE(ContactSearch::refine(doc, textCriterion(QStringLiteral("boulangerie"), SearchCriterion::AllGroups, false)), 0);
        ContactSearch::reset(doc);
        QCOMPARE(ContactSearch::marked(doc), (QList<int>{0, 1, 2}));
    }

    // The same options object is changed step by step, so each check inherits the settings made
    // before it.
    void filteredViews()
    {
        ContactDocument doc = sampleDocument();
        doc.contacts[2].dates[0].warnFlag = 1;
        ContactFilter::Options options;
        QCOMPARE(ContactFilter::rows(doc, options), (QList<int>{0, 1, 2}));
        // listBit is a mask value, not a bit position: 1 selects contact 0 alone, whereas position
        // 1 would mean mask 2 and select contacts 0 and 1.
        options.listBit = 1;
        QCOMPARE(ContactFilter::rows(doc, options), QList<int>{0});
        // Search results ignore the selected list.
        ContactSearch::start(doc, {1, 2});
        options.view = ContactFilter::View::SearchResults;
        QCOMPARE(ContactFilter::rows(doc, options), (QList<int>{1, 2}));
        // 1 January: contact 2's warned date is today, its alarm not yet due.
        options.view = ContactFilter::View::Alarms;
        // listBit is still 1 and contact 2 is in no list, so this also shows that the alarm view
        // disregards the list. The warned date is 1 January 2000 and matches in 2026 by day and
        // month.
        options.now = QDate(2026, 1, 1).startOfDay();
        QCOMPARE(ContactFilter::rows(doc, options), QList<int>{2});
        // One day later the warned date has passed and the alarm of 2 February is still ahead, so
        // the view is empty.
        options.now = QDate(2026, 1, 2).startOfDay();
        QCOMPARE(ContactFilter::rows(doc, options), QList<int>{});
        options.now = QDate(2026, 2, 2).startOfDay();
        QCOMPARE(ContactFilter::rows(doc, options), QList<int>{2});
    }
};

// The moc include that follows is needed because the Q_OBJECT class is declared in a .cpp file.
ZORVIK_TEST_GUILESS_MAIN(TestSearch)
#include "tst_search.moc"
