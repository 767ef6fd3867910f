// duplicates: the contacts of a file that look like one person, and their merge for scripts.

#include "Command.h"

#include "app/SettingsStore.h"
#include "duplicates/ContactMerge.h"
#include "duplicates/DuplicateFinder.h"
#include "telephony/CallerLocation.h"

#include <QRegularExpression>

namespace {

using Cli::Exit;

// Without a caller's country in the settings, numbers written without one are read as French,
// the language of the program.
constexpr qint32 kDefaultHomeCountry = 250;

// A country given by its ID or by its name (case ignored); -1 when no country matches.
qint32 countryIdFor(const QString& text, const CountryTable& table)
{
    // Text that reads as a number is taken as an ID and never tried as a name, so an ID absent
    // from the table gives -1 at once.
    bool isNumber = false;
    const int id = text.toInt(&isNumber);
    // FindCountry() returns a position in the table, which serves only to test that the ID exists;
    // the ID itself is returned.
    if (isNumber)
        return table.FindCountry(id) >= 0 ? id : -1;
    for (const CCountry& country : table.countries) {
        // The whole name must match, and the first match in table order wins.
        if (country.Name.compare(text, Qt::CaseInsensitive) == 0)
            return country.ID;
    }
    return -1;
}

// A contact number as the listing prints it: from 0 in file order, as --contact counts.
bool contactNumber(const QString& text, const ContactDocument& document, int& index,
                   const Cli::Arguments& args)
{
    // toInt() clears ok for empty text, for other characters and for a number too large for an
    // int, so these are refused together with the range errors. With 10 contacts, 0 to 9 are
    // accepted. On refusal index keeps its old value.
    bool ok = false;
    const int number = text.toInt(&ok);
    if (!ok || number < 0 || number >= document.contacts.size()) {
        // Called for the message it writes; its exit code is dropped, and the caller returns
        // Exit::Usage itself. Both %1 marks are filled by the first arg().
        args.usage(QStringLiteral(
                       "--merge : numéro d'abonné invalide, de 0 à %1 / invalid contact number, from 0 to "
                       "%1: %2")
                       .arg(document.contacts.size() - 1)
                       .arg(text));
        return false;
    }
    index = number;
    return true;
}

// A merged contact over a limit is the limit saying no; the other refusals are numbers that do not fit.
Exit mergeExit(ContactMerge::Result result)
{
    switch (result) {
    case ContactMerge::Result::TooManyPhones:
    case ContactMerge::Result::TooManyAddresses:
    case ContactMerge::Result::TooManyKeys:
        return Exit::Refused;
    default:
        return Exit::Usage;
    }
}

// The indexes in the groups point into document.contacts, so this must be the same unchanged
// document the pairs were found in. Groups are numbered from 1 but contacts from 0, since the
// contact numbers can be typed back after --merge.
void printGroups(const QList<DuplicateGroup>& groups, const ContactDocument& document, QTextStream& out)
{
    int n = 0;
    for (const DuplicateGroup& group : groups) {
        out << "groupe / group " << ++n << '\n';
        for (const int c : group.contacts) {
            out << "  #" << c << "  " << document.contacts[c].titleLine().trimmed();
            if (c == group.suggestedKeep)
                out << "   (à garder / keep)";
            out << '\n';
        }
        // The pairs follow the members and say why they were grouped, for instance "#3 = #7 : "
        // and then the reason.
        for (const DuplicatePair& pair : group.pairs)
            out << "    #" << pair.first << " = #" << pair.second << " : " << pair.reasonText() << '\n';
    }
    out << groups.size() << " groupe(s) / group(s)\n";
}

// Without --merge it lists the groups and leaves the file alone. With --merge it plans all the
// merges, does them in memory and saves once.
class DuplicatesCommand final : public Cli::Command
{
public:
    DuplicatesCommand()
        : Command(QStringLiteral("duplicates"),
                  QStringLiteral(
                      "les abonnés qui semblent être une même personne, et leur fusion / contacts that "
                      "look like one person, and their merge"))
    {
        addPositional({QStringLiteral("FILE.zka"), QStringLiteral("the contact file (saved after a merge)")});
        addValue(
            QStringLiteral("country"), QStringLiteral("ID|NAME"),
            QStringLiteral("the country of numbers written without one (default: the caller's country of the "
                           "settings, else France)"));
        addOption(Cli::Option::value(
                      QStringLiteral("merge"), QStringLiteral("KEEP OTHER"),
                      QStringLiteral("keep contact KEEP, merge contact OTHER into it and remove OTHER; "
                                     "numbers as the listing prints them (repeatable)"))
                      .makeRepeatable()
                      .takingWords(2));
        addSettingsOption();
        addDataFileOptions();
        addNote(
            QStringLiteral("Contacts are numbered from 0 in file order, as dump numbers them and --contact "
                           "counts. Every --merge is checked before the first one is done: a mistyped number "
                           "changes nothing."));
    }

protected:
    Exit execute(const Cli::Arguments& args, QTextStream& out, QTextStream& err) const override
    {
        const QString path = args.positional(0);
        const QString countryText = args.value(QStringLiteral("country"));
        Cli::Countries countrySource(args.countryFiles());
        const CountryTable& countries = countrySource.tableOrWarn(err);
        // An explicit --country wins over the settings, and the settings win over the default. An
        // ID of 0 in the settings counts as no country, while an empty --country value counts as
        // not given.
        qint32 home = CallerLocation::current(args.settings()).countryId;
        if (!countryText.isEmpty()) {
            home = countryIdFor(countryText, countries);
            if (home < 0)
                return args.usage(QStringLiteral("pays inconnu / unknown country: ") + countryText);
        } else if (home == 0) {
            home = kDefaultHomeCountry;
        }

        ContactFileLock lock(path);
        // Listing needs no lock. A merge asks for it before the load, so that the numbers are
        // checked against the contents that will be saved.
        if (!args.values(QStringLiteral("merge")).isEmpty() && !Cli::lockForChange(lock, err))
            return Exit::Refused;
        ContactDocument document;
        if (!Cli::loadContacts(path, document, countrySource, err))
            return Exit::Failure;

        const DuplicateFinder finder(countries, home);
        const QStringList merges = args.values(QStringLiteral("merge"));
        if (merges.isEmpty()) {
            const QList<DuplicatePair> pairs = finder.findPairs(document.contacts);
            printGroups(DuplicateFinder::groups(pairs, document.contacts), document, out);
            return Exit::Success;
        }

        // Every pair is checked before the first merge: a mistyped number changes nothing.
        QList<std::pair<int, int>> plan;
        // Contacts that the merges planned so far will take away.
        QList<int> others;
        for (const QString& merge : merges) {
            // Splitting on blanks and commas and dropping empty parts lets "3 7", "3,7" and "3, 7"
            // all give two numbers.
            const QStringList numbers =
                merge.split(QRegularExpression(QStringLiteral("[ ,]")), Qt::SkipEmptyParts);
            if (numbers.size() != 2)
                return args.usage(QStringLiteral("--merge GARDÉ AUTRE / KEEP OTHER: ") + merge);
            int keep = -1;
            int other = -1;
            if (!contactNumber(numbers.value(0), document, keep, args) ||
                !contactNumber(numbers.value(1), document, other, args))
                return Exit::Usage;
            // A contact that is merged away cannot be used again by a later merge. After "1 2",
            // both "3 2" and "2 4" are refused, but "1 3" is accepted: one contact may take in
            // several others.
            if (keep == other || others.contains(other) || others.contains(keep))
                return args.usage(QStringLiteral("--merge %1 %2 : ").arg(keep).arg(other) + Cli::text(20610));
            others.append(other);
            plan.append({keep, other});
        }
        // The plan uses the numbers from before the first merge, and removing contacts shifts
        // those behind them. This copy keeps the old order so that the report below can still find
        // the names.
        const QList<CAbonne> before = document.contacts;
        const ContactMerge::Outcome outcome = ContactMerge::mergeAll(document, plan, finder);
        if (outcome.result != ContactMerge::Result::Ok) {
            Cli::report(err, path, Cli::text(ContactMerge::messageId(outcome.result)));
            return mergeExit(outcome.result); // nothing is saved: the file stays as it was
        }
        if (const Exit saved = Cli::saveContacts(path, document, err); saved != Exit::Success)
            return saved;
        // The names come from the copy, so the kept contact appears under its old number and
        // title, as the listing showed them.
        for (const auto& [keep, other] : std::as_const(plan))
            out << "#" << other << " " << before[other].titleLine().trimmed() << " -> #" << keep << " "
                << before[keep].titleLine().trimmed() << '\n';
        out << outcome.records.size() << " fusion(s) / merge(s)\n";
        return Exit::Success;
    }
};

// Makes the command known at program start; the class is not used by name elsewhere here.
const Cli::Registration<DuplicatesCommand> kDuplicates;

} // namespace
