// Figures for the duplicate search on a full file of 20000 contacts, a tenth of them imported a
// second time with their names and numbers written another way. Goal: the search well under a
// second. Also times the merge of every proposed group and the undo of every merge.

#include "app/DataFolder.h"
#include "app/StringTable.h"
#include "data/ContactDocument.h"
#include "duplicates/ContactMerge.h"
#include "duplicates/DuplicateFinder.h"
#include "telephony/CountryTable.h"
#include "text/IniFile.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTextStream>
#include <ctime>

namespace {

// One constant serves both the generated contacts and the finder, so the two agree on the home
// country.
constexpr qint32 kFrance = 250;

// Accents, ligatures, ß, hyphens and apostrophes are there for the copies: upper-casing turns
// "Strauß" into "STRAUSS", which differs by more than case.
const char16_t* const kNames[] = {u"Martin", u"Bernard", u"Dubois", u"Thomas", u"Robert", u"Richard", u"Petit",
                                  u"Durand", u"Leroy", u"Moreau", u"Simon", u"Laurent", u"Lefèvre", u"Michel",
                                  u"Garcia", u"David", u"Bertrand", u"Roux", u"Vincent", u"Fournier", u"Müller",
                                  u"Schröder", u"Strauß", u"Cœurdevey", u"Lætitia-Roy", u"N'Diaye", u"O'Brien"};
const char16_t* const kFirstNames[] = {u"Jean", u"Marie", u"Pierre", u"Hélène", u"Luc", u"Anne", u"Paul",
                                       u"Sophie", u"Jürgen", u"Zoé", u"Jean-Pierre", u"François", u"Chloé"};

// The number as the old file wrote it, or as a phone exports it.
QString nationalForm(quint32 n)
{
    // Splits eight digits into pairs: 12345678 becomes "06 12 34 56 78".
    return QStringLiteral("06 %1 %2 %3 %4")
        .arg(n / 1000000 % 100, 2, 10, QLatin1Char('0'))
        .arg(n / 10000 % 100, 2, 10, QLatin1Char('0'))
        .arg(n / 100 % 100, 2, 10, QLatin1Char('0'))
        .arg(n % 100, 2, 10, QLatin1Char('0'));
}

QString internationalForm(quint32 n)
{
    // 12345678 becomes "+33 6 12345678". The padding to eight digits restores leading zeros that a
    // number cannot hold.
    return QStringLiteral("+33 6 %1").arg(n, 8, 10, QLatin1Char('0'));
}

// `count` is the total with the copies included, so 20000 and 2000 give 18000 originals. The fixed
// seed makes every run search the same file.
ContactDocument generate(int count, int copies)
{
    QRandomGenerator random(20600);
    ContactDocument doc;
    QList<CAbonne> originals;
    for (int i = 0; i < count - copies; ++i) {
        CAbonne c;
        c.name = QString::fromUtf16(kNames[random.bounded(int(std::size(kNames)))]);
        if (random.bounded(4) == 0)
            c.name += QString::number(random.bounded(1000));
        c.firstName = QString::fromUtf16(kFirstNames[random.bounded(int(std::size(kFirstNames)))]);
        // The modulo binds before the addition, so results lie between 10000000 and 99999998 and
        // always have eight digits. i = 1 gives 10007919. No two originals share a mobile number.
        const quint32 mobile = 10000000 + quint32(i) * 7919 % 89999999;
        c.phones.append(CTelephone{CTelephone::Mobile, 0, 1, nationalForm(mobile), 0, {}, {}});
        // Only 500 different work numbers exist, so with 18000 originals 36 unrelated contacts
        // share each one.
        c.phones.append(CTelephone{CTelephone::Work, 0, 1, QStringLiteral("01 40 00 %1").arg(i % 500, 4, 10, QLatin1Char('0')),
                                    kFrance, {}, {}});
        c.addresses.append(CAdresse{CAdresse::Home, {}, QStringLiteral("%1 rue de la Paix\r\n75002 Paris").arg(i),
                                    kFrance, {}, 0, 1, {}, 0});
        c.addresses.append(CAdresse{CAdresse::Email, {}, QStringLiteral("contact%1@exemple.fr").arg(i), 0, {}, 0, 0, {}, 0});
        c.notes = QStringLiteral("Notes %1").arg(i);
        originals.append(c);
    }
    doc.contacts = originals;
    for (int i = 0; i < copies; ++i) {
        // Drawn from the originals only, so no copy is made of a copy, but one original may be
        // drawn twice and then has two copies.
        CAbonne c = originals[random.bounded(int(originals.size()))];
        c.name = c.name.toUpper();
        // Undoes nationalForm(): without spaces "06 12 34 56 78" is "0612345678", and dropping two
        // characters leaves 12345678. The extra QString is needed because remove() changes its
        // object.
        const QString digits = QString(c.phones[0].number).remove(u' ').mid(2);
        c.phones[0].number = internationalForm(digits.toUInt());
        c.addresses[1].text = c.addresses[1].text.toUpper();
        c.notes = QStringLiteral("Importé du téléphone");
        doc.contacts.append(c);
    }
    // Moves the appended copies in among the originals. Being stable, it keeps contacts with equal
    // names in their previous order, so the result is the same every time.
    std::stable_sort(doc.contacts.begin(), doc.contacts.end(), [](const CAbonne& a, const CAbonne& b) {
        return a.name.compare(b.name, Qt::CaseInsensitive) < 0;
    });
    return doc;
}

struct Timing
{
    double wall = 0;
    double cpu = 0;
};

QTextStream& operator<<(QTextStream& out, const Timing& t)
{
    return out << QString::number(t.cpu, 'f', 1) << " ms (wall " << QString::number(t.wall, 'f', 1) << " ms)";
}

template <typename F>
Timing timed(int runs, F&& f)
{
    QElapsedTimer timer;
    const std::clock_t start = std::clock();
    timer.start();
    for (int i = 0; i < runs; ++i)
        f();
    // Means over all runs, which must number at least one.
    return {double(timer.nsecsElapsed()) / 1e6 / runs, double(std::clock() - start) * 1000.0 / CLOCKS_PER_SEC / runs};
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    CountryTable countries;
    countries.load(DataFolder::file(QStringLiteral("Pays.zkp")), IniFile(DataFolder::file(StringTable::text(51))));
    out << "countries: " << countries.countries.size() << Qt::endl;

    const int copies = 2000;
    ContactDocument doc = generate(20000, copies);
    const DuplicateFinder finder(countries, kFrance);

    // Reassigned in each run, so the grouping below works on the pairs of the last search.
    QList<DuplicatePair> pairs;
    const Timing search = timed(3, [&] { pairs = finder.findPairs(doc.contacts); });
    QList<DuplicateGroup> groups;
    const Timing grouping = timed(3, [&] { groups = DuplicateFinder::groups(pairs, doc.contacts); });
    qsizetype inGroups = 0;
    for (const DuplicateGroup& g : groups)
        inGroups += g.contacts.size();
    out << "contacts: " << doc.contacts.size() << ", copies made: " << copies << Qt::endl;
    out << "search: " << search << ", " << pairs.size() << " pairs" << Qt::endl;
    out << "grouping: " << grouping << ", " << groups.size() << " groups, " << inGroups << " contacts in them"
        << Qt::endl;

    // Pairs of contact to keep and contact to merge into it: a group of 5, 8 and 9 that keeps 5
    // gives (5, 8) and (5, 9). The numbers are positions in doc.contacts, so the list must not
    // change before the merge.
    QList<std::pair<int, int>> plan;
    for (const DuplicateGroup& g : groups) {
        for (const int c : g.contacts) {
            if (c != g.suggestedKeep)
                plan.append({g.suggestedKeep, c});
        }
    }
    // The copy shares its data with doc.contacts until one of them is changed, and later serves to
    // check the undo.
    const QList<CAbonne> before = doc.contacts;
    ContactMerge::Outcome outcome;
    // A single run, since merging changes the document and a second pass would not find the same
    // contacts.
    const Timing merging = timed(1, [&] { outcome = ContactMerge::mergeAll(doc, plan, finder); });
    out << "merge all: " << merging << ", " << outcome.records.size() << " merges, " << doc.contacts.size()
        << " contacts left" << Qt::endl;
    bool undone = true;
    const Timing undoing = timed(1, [&] {
        // Last merge first: each undo then meets the document as its own merge left it.
        for (qsizetype i = outcome.records.size() - 1; i >= 0; --i)
            undone = ContactMerge::undo(doc, outcome.records[i]) && undone;
    });
    out << "undo all: " << undoing << ", file " << (undone && doc.contacts == before ? "restored" : "NOT restored")
        << Qt::endl;
    return 0;
}
