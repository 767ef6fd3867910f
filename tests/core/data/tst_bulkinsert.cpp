/*
 * Runs the same contacts through ContactDocument::insertContacts() and through repeated
 * insertContact() calls, then compares both arrays position by position. The contacts come from a
 * seeded generator with few distinct names, so ties are frequent and a failure can be repeated.
 * The rows vary how many contacts exist and how many are added.
 */
#include "data/Collation.h"
#include "data/ContactDocument.h"

#include <QRandomGenerator>
#include <QTest>
#include "TestMain.h"

// Bulk imports merge their contacts into the sorted array at once; the result must be exactly
// what inserting them one by one gives, ties included.
class TestBulkInsert : public QObject
{
    Q_OBJECT

private slots:
    // The order of contacts depends on the collation locale, so it is fixed before the first
    // insertion.
    void initTestCase() { Collation::setLocaleName(QStringLiteral("french")); }
    void sameAsOneByOne_data();
    void sameAsOneByOne();
};

namespace {

// Twelve names give 144 pairs of name and first name, so 300 contacts must contain equal pairs.
// The same seed gives the same contacts on each run.
QList<CAbonne> randomContacts(int count, quint32 seed)
{
    static const QStringList names = {QStringLiteral("Dupont"), QStringLiteral("dupont"), QStringLiteral("Dupré"),
                                      QStringLiteral("Duprè"),  QStringLiteral("Éric"),   QStringLiteral("eric"),
                                      QStringLiteral("Lefèvre"), QStringLiteral("Le Fèvre"), QStringLiteral("L'Huillier"),
                                      QStringLiteral("Œuvray"), QStringLiteral("Oeuvray"), QString()};
    QRandomGenerator random(seed);
    QList<CAbonne> contacts;
    for (int i = 0; i < count; ++i) {
        CAbonne c;
        c.name = names[random.bounded(int(names.size()))];
        c.firstName = names[random.bounded(int(names.size()))];
        c.notes = QString::number(i); // tells equal names apart
        contacts.append(c);
    }
    return contacts;
}

} // namespace

void TestBulkInsert::sameAsOneByOne_data()
{
    QTest::addColumn<int>("existing");
    QTest::addColumn<int>("added");
    QTest::newRow("into an empty file") << 0 << 300;
    QTest::newRow("one into a file") << 40 << 1;
    QTest::newRow("many into a file") << 200 << 300;
    // Few among many take their places by binary search rather than a full merge.
    QTest::newRow("a few into a larger file") << 600 << 7;
    QTest::newRow("nothing") << 10 << 0;
}

void TestBulkInsert::sameAsOneByOne()
{
    QFETCH(int, existing);
    QFETCH(int, added);
    ContactDocument oneByOne;
    for (const CAbonne& c : randomContacts(existing, 1))
        oneByOne.insertContact(c);
    // The copy has to be taken here, after the existing contacts and before the new ones, so that
    // both documents start equal.
    ContactDocument bulk = oneByOne;
    const QList<CAbonne> fresh = randomContacts(added, 2);
    for (const CAbonne& c : fresh)
        oneByOne.insertContact(c);
    bulk.insertContacts(fresh);
    QCOMPARE(bulk.contacts.size(), oneByOne.contacts.size());
    // On a mismatch the message is the first position that differs.
    for (qsizetype i = 0; i < bulk.contacts.size(); ++i)
        QVERIFY2(bulk.contacts[i] == oneByOne.contacts[i], qPrintable(QString::number(i)));
}

ZORVIK_TEST_GUILESS_MAIN(TestBulkInsert)
#include "tst_bulkinsert.moc"
