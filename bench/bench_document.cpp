// Figures for the main list on a full file: refilling the list of one contact list, one search
// refinement over every text group, and every contact's reminder status. Goal: each under 10 ms.

#include "data/ContactDocument.h"
#include "document/ContactFilter.h"
#include "reminders/FixedClock.h"
#include "reminders/ReminderStatus.h"
#include "search/ContactSearch.h"

#include <QElapsedTimer>
#include <QTextStream>
#include <ctime>

namespace {

// Every value follows from i, so two runs work on equal documents.
ContactDocument generate(int count)
{
    ContactDocument doc;
    for (int l = 0; l < 10; ++l)
        doc.lists.append(CListe{QStringLiteral("Liste %1").arg(l), quint64(1) << l});
    doc.contacts.reserve(count);
    for (int i = 0; i < count; ++i) {
        CAbonne c;
        // Zero padding makes alphabetical order the same as numeric order.
        c.name = QStringLiteral("Nom%1").arg(i, 5, 10, QLatin1Char('0'));
        c.firstName = QStringLiteral("Prénom %1").arg(i % 97);
        c.annotation = QStringLiteral("Annotation de l'abonné");
        c.profession = QStringLiteral("Profession %1").arg(i % 50);
        c.company = QStringLiteral("Entreprise Générale %1").arg(i % 300);
        c.service = QStringLiteral("Service commercial");
        c.notes = QStringLiteral("Quelques notes sur plusieurs lignes\r\nSeconde ligne des notes %1").arg(i);
        c.dossier = QStringLiteral("{\\rtf1\\ansi\\deff0 {\\fonttbl {\\f0 Arial;}} Dossier %1 \\par}").arg(i);
        c.defaultPhoto = QStringLiteral("Homme");
        // Each contact is in exactly one of the ten lists, so with 20000 contacts each list has
        // 2000.
        c.listsMask = quint64(1) << (i % 10);
        for (int k = 0; k < 2; ++k) {
            // These initialisers are positional: reordering the members of CTelephone, or of the
            // other structs below, would move values to other fields.
            c.phones.append(CTelephone{quint16(k), 0, 1, QStringLiteral("01 23 45 67 %1").arg(i % 100, 2, 10, QLatin1Char('0')),
                                       33, QStringLiteral("1"), QStringLiteral("Bureau")});
            c.addresses.append(CAdresse{quint16(k), c.displayName(), QStringLiteral("%1 rue de la Paix\r\n75002 Paris").arg(i % 200),
                                        33, QStringLiteral("Domicile"), 0, 1, QStringLiteral("DL"), 0});
        }
        c.dates.append(CDateNaissance{0, Dates::make(1 + i % 28, 1 + i % 12, 1950 + i % 50), 1, 5, 3, QStringLiteral("Anniversaire")});
        // The modulo keeps days within 1 to 28 and months within 1 to 12, valid in any year: i =
        // 10 gives 15 March 2000.
        c.dates.append(CDateNaissance{1, Dates::make(1 + (i * 7) % 28, 1 + (i * 5) % 12, 2000), 1, 2, 0, {}});
        c.alarms.append(CAlarme{Dates::make(1, 1 + i % 12, 2030), QStringLiteral("Rappeler")});
        c.keys.append(CSecurite{QStringLiteral("motdepasse%1").arg(i), QStringLiteral("Banque")});
        doc.contacts.append(std::move(c));
    }
    return doc;
}

// Wall-clock and processor time per run; on a loaded machine the processor time is the figure
// that says what the user would wait for.
struct Timing
{
    double wall = 0;
    double cpu = 0;
};

QTextStream& operator<<(QTextStream& out, const Timing& t)
{
    return out << QString::number(t.cpu, 'f', 2) << " ms (wall " << QString::number(t.wall, 'f', 2) << " ms)";
}

// Returns the mean of all runs, not the best one, so `runs` must be above zero. std::clock()
// counts the whole process, so work on several threads adds up and may exceed the wall time.
template <typename F>
Timing millisecondsPerRun(int runs, F&& f)
{
    QElapsedTimer timer;
    const std::clock_t start = std::clock();
    timer.start();
    for (int i = 0; i < runs; ++i)
        f();
    const double wall = double(timer.nsecsElapsed()) / 1e6 / runs;
    // 250000 ticks at 1000000 per second over 50 runs give 5 ms.
    const double cpu = double(std::clock() - start) * 1000.0 / CLOCKS_PER_SEC / runs;
    return {wall, cpu};
}

} // namespace

int main()
{
    QTextStream out(stdout);
    ContactDocument doc = generate(20000);
    // A fixed day keeps the due count and the alarm rows the same whenever the bench is run.
    const FixedClock clock(QDate(2026, 12, 30));
    out << "contacts: " << doc.contacts.size() << '\n';

    qsizetype rows = 0;
    const Timing filter = millisecondsPerRun(50, [&] {
        ContactFilter::Options options;
        // Bit 3 belongs to "Liste 3", which i % 10 == 3 fills.
        options.listBit = quint64(1) << 3;
        rows = ContactFilter::rows(doc, options).size();
    });
    out << "refill the list of one contact list (" << rows << " rows): " << filter << "\n";

    ContactSearch::Context context;
    // A constant answer keeps the cost of a real country lookup out of the figure.
    context.countryName = [](qint32) { return QStringLiteral("France"); };
    SearchCriterion criterion;
    // No generated field contains this word, so no early match can shorten the search.
    criterion.text = QStringLiteral("introuvable");
    criterion.groups = SearchCriterion::AllGroups;
    int kept = 0;
    const Timing search = millisecondsPerRun(20, [&] {
        // Each run must start from the full list, as refine() would otherwise work on what the
        // previous run left. The reset is part of the measured time.
        ContactSearch::reset(doc);
        kept = ContactSearch::refine(doc, criterion, context);
    });
    out << "one search refinement over every text group (" << kept << " kept): " << search << "\n";

    int due = 0;
    const Timing status = millisecondsPerRun(50, [&] {
        // Cleared in every run, so the printed count is that of one pass and not of all 50.
        due = 0;
        // as_const keeps the range-for from calling the non-const begin(), which could detach the
        // shared list.
        for (const CAbonne& c : std::as_const(doc.contacts))
            due += ReminderStatus::ContactStatus(c, clock) != 0;
    });
    out << "reminder status of every contact (" << due << " due): " << status << "\n";

    const Timing alarmView = millisecondsPerRun(50, [&] {
        ContactFilter::Options options;
        options.view = ContactFilter::View::Alarms;
        options.now = clock.now();
        rows = ContactFilter::rows(doc, options).size();
    });
    out << "refill the alarm view (" << rows << " rows): " << alarmView << "\n";
    return 0;
}
