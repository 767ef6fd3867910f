// duplicates: the contacts of a file that look like one person, and their merge for scripts.

#include "CliCommand.h"

#include "app/SettingsStore.h"
#include "duplicates/ContactMerge.h"
#include "duplicates/DuplicateFinder.h"
#include "telephony/CallerLocation.h"

#include <memory>

namespace {

using Cli::Exit;

// Without a caller's country in the settings, numbers written without one are read as French,
// the language of the program.
constexpr qint32 kDefaultHomeCountry = 250;

// A country given by its ID or by its name (case ignored); -1 when no country matches.
qint32 countryIdFor(const QString& text, const CountryTable& table)
{
    bool isNumber = false;
    const int id = text.toInt(&isNumber);
    if (isNumber)
        return table.FindCountry(id) >= 0 ? id : -1;
    for (const CCountry& country : table.countries) {
        if (country.Name.compare(text, Qt::CaseInsensitive) == 0)
            return country.ID;
    }
    return -1;
}

// A contact number as the listing prints it (1 is the first contact of the file).
bool contactNumber(const QString& text, const ContactDocument& document, int& index, QTextStream& err)
{
    bool ok = false;
    const int number = text.toInt(&ok);
    if (!ok || number < 1 || number > document.contacts.size()) {
        err << "zorvik-cli duplicates: numéro d'abonné invalide / invalid contact number: " << text << '\n';
        return false;
    }
    index = number - 1;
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

void printGroups(const QList<DuplicateGroup>& groups, const ContactDocument& document, QTextStream& out)
{
    int n = 0;
    for (const DuplicateGroup& group : groups) {
        out << "groupe / group " << ++n << '\n';
        for (const int c : group.contacts) {
            out << "  #" << (c + 1) << "  " << document.contacts[c].titleLine().trimmed();
            if (c == group.suggestedKeep)
                out << "   (à garder / keep)";
            out << '\n';
        }
        for (const DuplicatePair& pair : group.pairs)
            out << "    #" << (pair.first + 1) << " = #" << (pair.second + 1) << " : " << pair.reasonText() << '\n';
    }
    out << groups.size() << " groupe(s) / group(s)\n";
}

Exit runDuplicates(const QStringList& arguments, QTextStream& out, QTextStream& err)
{
    QStringList args = arguments;
    const QString settingsFile = Cli::takeOption(args, QStringLiteral("--settings"));
    const std::unique_ptr<SettingsStore> store =
        settingsFile.isEmpty() ? std::make_unique<SettingsStore>() : std::make_unique<SettingsStore>(settingsFile);
    const QString countryText = Cli::takeOption(args, QStringLiteral("--country"));
    QList<std::pair<QString, QString>> merges;
    for (qsizetype at = args.indexOf(QStringLiteral("--merge")); at >= 0; at = args.indexOf(QStringLiteral("--merge"))) {
        if (at + 2 >= args.size()) {
            err << "zorvik-cli duplicates: --merge KEEP OTHER\n";
            return Exit::Usage;
        }
        merges.append({args[at + 1], args[at + 2]});
        args.remove(at, 3);
    }
    if (Cli::unknownOption(args, err))
        return Exit::Usage;
    if (args.size() != 1) {
        err << "zorvik-cli: duplicates FILE.zka [--country ID|NAME] [--merge KEEP OTHER]... [--settings FILE.ini]\n";
        return Exit::Usage;
    }
    const QString path = args.first();

    Cli::Countries countrySource(Cli::CountryFiles::from(*store));
    const CountryTable& countries = countrySource.tableOrWarn(err);
    qint32 home = CallerLocation::current(*store).countryId;
    if (!countryText.isEmpty()) {
        home = countryIdFor(countryText, countries);
        if (home < 0) {
            err << "zorvik-cli duplicates: pays inconnu / unknown country: " << countryText << '\n';
            return Exit::Usage;
        }
    } else if (home == 0) {
        home = kDefaultHomeCountry;
    }

    ContactDocument document;
    if (!Cli::loadContacts(path, document, countrySource, err))
        return Exit::Failure;

    const DuplicateFinder finder(countries, home);
    if (merges.isEmpty()) {
        const QList<DuplicatePair> pairs = finder.findPairs(document.contacts);
        printGroups(DuplicateFinder::groups(pairs, document.contacts), document, out);
        return Exit::Success;
    }

    // Every pair is checked before the first merge: a mistyped number changes nothing.
    QList<std::pair<int, int>> plan;
    QList<int> others;
    for (const auto& [keepText, otherText] : std::as_const(merges)) {
        int keep = -1;
        int other = -1;
        if (!contactNumber(keepText, document, keep, err) || !contactNumber(otherText, document, other, err))
            return Exit::Usage;
        if (keep == other || others.contains(other) || others.contains(keep)) {
            err << "zorvik-cli duplicates: #" << (keep + 1) << " / #" << (other + 1) << ": "
                << Cli::text(20610) << '\n';
            return Exit::Usage;
        }
        others.append(other);
        plan.append({keep, other});
    }
    const QList<CAbonne> before = document.contacts;
    const ContactMerge::Outcome outcome = ContactMerge::mergeAll(document, plan, finder);
    if (outcome.result != ContactMerge::Result::Ok) {
        err << "zorvik-cli duplicates: " << Cli::text(ContactMerge::messageId(outcome.result)) << '\n';
        return mergeExit(outcome.result); // nothing is saved: the file stays as it was
    }
    if (const Exit saved = Cli::saveContacts(path, document, err); saved != Exit::Success)
        return saved;
    for (const auto& [keep, other] : std::as_const(plan))
        out << "#" << (other + 1) << " " << before[other].titleLine().trimmed() << " -> #" << (keep + 1) << " "
            << before[keep].titleLine().trimmed() << '\n';
    out << outcome.records.size() << " fusion(s) / merge(s)\n";
    return Exit::Success;
}

const CliRegistration kDuplicates{CliCommand{
    QStringLiteral("duplicates"),
    QStringLiteral("FILE.zka [--country ID|NAME] [--merge KEEP OTHER]... [--settings FILE.ini]   contacts that look "
                   "like one person (numbers as listed); --merge keeps KEEP and removes OTHER"),
    &runDuplicates}};

} // namespace
