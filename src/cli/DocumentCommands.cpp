// reminders, include, import-v10 and lists: the document operations from the command line.

#include "Command.h"

#include "app/DateText.h"
#include "data/Collation.h"
#include "document/ContactFileInclusion.h"
#include "document/Version10Import.h"
#include "editing/ListEditing.h"
#include "reminders/FixedClock.h"
#include "reminders/ReminderStatus.h"

#include <QFileInfo>

namespace {

using Cli::Exit;

// Day and month are padded to two digits, so the 5th of March comes out as "05/03". The year is
// left out.
QString dayAndMonth(DateNumber n)
{
    return QStringLiteral("%1/%2")
        .arg(Dates::day(n), 2, 10, QLatin1Char('0'))
        .arg(Dates::month(n), 2, 10, QLatin1Char('0'));
}

// Prints the detail lines under the contact heading that execute() has just written. Dates are
// judged by the day part of now alone, while alarms get the full date and time.
void describe(const CAbonne& contact, const QDateTime& now, QTextStream& out)
{
    const DateText& dates = DateText::current();
    for (const CDateNaissance& date : contact.dates) {
        // An empty annotation gives an empty string, so the line does not end in a stray "()".
        const QString what =
            date.annotation.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(date.annotation);
        switch (ReminderStatus::DateStatus(date, now.date())) {
        case ReminderStatus::StatusToday:
            out << "    aujourd'hui / today: " << dayAndMonth(date.date) << what << '\n';
            break;
        case ReminderStatus::StatusSoon:
            out << "    bientôt / soon: " << dayAndMonth(date.date) << what << '\n';
            break;
        case ReminderStatus::StatusPast:
            out << "    passé / past: " << dayAndMonth(date.date) << what << '\n';
            break;
        // A date with another status prints nothing, so a contact's lines show what is due and not
        // all its dates.
        default:
            break;
        }
    }
    for (const CAlarme& alarm : contact.alarms) {
        // Alarms that are not due are passed over in silence, like the dates above.
        if (ReminderStatus::AlarmDue(alarm, now))
            out << "    alarme / alarm: " << dates.textFromDate(alarm.date) << ' '
                << Cli::oneLine(alarm.reason) << '\n';
    }
}

// Checks one or more contact files against a single moment and turns the findings into an exit
// code for scripts. It changes no contact, so it neither takes a lock nor saves.
class RemindersCommand final : public Cli::Command
{
public:
    RemindersCommand()
        : Command(QStringLiteral("reminders"),
                  QStringLiteral(
                      "ce qui est dû / what is due; exit 0 nothing due, 5 something due, 1 no file read, 4 "
                      "some files not read"))
    {
        addPositional({QStringLiteral("FILE.zka"), QStringLiteral("the contact files to check"), 1, -1});
        addValue(QStringLiteral("today"), QStringLiteral("YYYY-MM-DD"),
                 QStringLiteral("check as on that day (default: today)"));
        addDataFileOptions();
    }

protected:
    Exit execute(const Cli::Arguments& args, QTextStream& out, QTextStream& err) const override
    {
        // The clock is read once, before the first file, so every contact is judged against the
        // same moment even when a long run passes midnight.
        QDateTime now = QDateTime::currentDateTime();
        if (args.isSet(QStringLiteral("today"))) {
            const QString todayText = args.value(QStringLiteral("today"));
            // Qt gives an invalid QDate for text it cannot parse and for a day that does not
            // exist, such as 2023-02-30. Both end as a usage error before a file is opened.
            const QDate today = QDate::fromString(todayText, Qt::ISODate);
            if (!today.isValid())
                return args.usage(
                    QStringLiteral("--today : date invalide, AAAA-MM-JJ attendu / invalid date, "
                                   "YYYY-MM-DD expected: ") +
                    todayText);
            // Alarms are compared with a full QDateTime, so a bare day is not enough: FixedClock
            // supplies the time that goes with it.
            now = FixedClock(today).now();
        }
        Cli::Countries countries(args.countryFiles());
        bool due = false;
        int failed = 0;
        for (const QString& path : args.positional()) {
            ContactDocument document;
            // A file that fails to load is counted and skipped, so one bad path does not hide what
            // is due in the others.
            if (!Cli::loadContacts(path, document, countries, err)) {
                ++failed;
                continue;
            }
            for (const CAbonne& contact : std::as_const(document.contacts)) {
                // Zero means nothing is due for this contact, so it gets no heading. The heading
                // and the lines of describe() must rest on the same ReminderStatus rules, or a
                // heading could stand alone.
                if (ReminderStatus::ContactStatus(contact, now) == 0)
                    continue;
                due = true;
                // The path opens the heading because several files can be checked in one run.
                out << path << ": " << contact.titleLine().trimmed() << '\n';
                describe(contact, now, out);
            }
        }
        // "Nothing due" is only an answer when every file was read.
        if (failed == args.positional().size())
            return Exit::Failure;
        // With three files of which one failed, the exit is Incomplete, even when reminders were
        // printed for the other two. With all three failed, the test above has already returned
        // Failure. The number of unread files therefore outranks the "something due" answer.
        if (failed > 0)
            return Exit::Incomplete;
        return due ? Exit::SomethingDue : Exit::Success;
    }
};

// Too many contacts is a limit saying no; the rest are files that could not be read.
Exit inclusionExit(ContactFileInclusion::Result result)
{
    // Meant for results other than Ok: an Ok passed here would come out as Failure, so the caller
    // tests for it first.
    return result == ContactFileInclusion::Result::TooMany ? Exit::Refused : Exit::Failure;
}

// Adds the contacts of one file to another in memory, then saves the receiving file once. Every
// early return comes before that save.
class IncludeCommand final : public Cli::Command
{
public:
    IncludeCommand()
        : Command(QStringLiteral("include"),
                  QStringLiteral("ajoute les abonnés de FROM / adds the contacts of FROM"))
    {
        addPositional(
            {QStringLiteral("INTO.zka"), QStringLiteral("the contact file that receives them (saved)")});
        addPositional(
            {QStringLiteral("FROM.zka"), QStringLiteral("the contact file to include, of any version")});
        addTargetListOptions();
        addDataFileOptions();
    }

protected:
    Exit execute(const Cli::Arguments& args, QTextStream& out, QTextStream& err) const override
    {
        const QString into = args.positional(0);
        const QString from = args.positional(1);
        Cli::Countries countries(args.countryFiles());
        ContactDocument document;
        // The lock is a local of execute(), so it lives until the method returns and covers the
        // load, the change and the save. It is requested before the load so that the contents read
        // are the ones being changed; loading first would leave a gap in which a change by another
        // program could be overwritten.
        ContactFileLock lock(into);
        if (!Cli::lockForChange(lock, err))
            return Exit::Refused;
        if (!Cli::loadContacts(into, document, countries, err))
            return Exit::Failure;
        quint64 bit = 0;
        // The target list is looked up in the loaded document, so a wrong list option can be
        // noticed only after the load. The bit found here goes to includeFile().
        if (!Cli::targetList(args, document, bit))
            return Exit::Usage;
        const auto outcome = ContactFileInclusion::includeFile(document, from, bit, countries.conversion());
        if (outcome.result != ContactFileInclusion::Result::Ok) {
            // The message names FROM, the file being included, and not INTO.
            Cli::report(err, from, Cli::text(ContactFileInclusion::messageId(outcome.result)));
            return inclusionExit(outcome.result);
        }
        // A failed save passes its own exit code on, and the count below is not printed for
        // contacts that did not reach the file.
        if (const Exit saved = Cli::saveContacts(into, document, err); saved != Exit::Success)
            return saved;
        out << outcome.added << " abonné(s) inclus / contact(s) included\n";
        return Exit::Success;
    }
};

// Follows the same order as IncludeCommand: lock, load, find the target list, add, save. The
// difference is that a truncated source counts as a partial result, whose contacts are kept.
class ImportV10Command final : public Cli::Command
{
public:
    ImportV10Command()
        : Command(QStringLiteral("import-v10"),
                  QStringLiteral("ajoute un fichier de la version 1.0 / adds a version 1.0 file"))
    {
        addPositional(
            {QStringLiteral("INTO.zka"), QStringLiteral("the contact file that receives them (saved)")});
        addPositional({QStringLiteral("FROM.dat"), QStringLiteral("the version 1.0 file")});
        addTargetListOptions();
        addDataFileOptions();
    }

protected:
    Exit execute(const Cli::Arguments& args, QTextStream& out, QTextStream& err) const override
    {
        const QString into = args.positional(0);
        const QString from = args.positional(1);
        Cli::Countries countries(args.countryFiles());
        ContactDocument document;
        ContactFileLock lock(into);
        if (!Cli::lockForChange(lock, err))
            return Exit::Refused;
        if (!Cli::loadContacts(into, document, countries, err))
            return Exit::Failure;
        quint64 bit = 0;
        if (!Cli::targetList(args, document, bit))
            return Exit::Usage;
        const auto outcome = Version10Import::importFile(document, from, bit);
        // Truncated is kept out of the failure branch below, so that the contacts read from a
        // damaged file can still be saved.
        const bool truncated = outcome.result == Version10Import::Result::Truncated;
        if (outcome.result != Version10Import::Result::Ok && !truncated) {
            Cli::report(err, from, Cli::text(Version10Import::messageId(outcome.result)));
            return outcome.result == Version10Import::Result::TooMany ? Exit::Refused : Exit::Failure;
        }
        // When nothing was imported the save is skipped, and INTO is not rewritten for no change.
        if (!outcome.contacts.isEmpty()) {
            if (const Exit saved = Cli::saveContacts(into, document, err); saved != Exit::Success)
                return saved;
        }
        out << outcome.contacts.size() << " abonné(s) importé(s) / contact(s) imported\n";
        if (truncated) {
            // The count goes to out and the warning to err, so a script can read them apart. If
            // the file declares 50 contacts and 30 were read, the warning says "30 of 50" and the
            // exit is Incomplete; with none read it is Failure.
            err << "zorvik-cli: " << from << ": fichier tronqué, " << outcome.contacts.size() << " sur "
                << outcome.declared << " / truncated file, " << outcome.contacts.size() << " of "
                << outcome.declared << '\n';
            return outcome.contacts.isEmpty() ? Exit::Failure : Exit::Incomplete;
        }
        return Exit::Success;
    }
};

// The lists of a file, and their creation and removal for scripts (a new file starts empty).
class ListsCommand final : public Cli::Command
{
public:
    // Both options are repeatable, so one run can make several changes; execute() applies them to
    // the document in memory and saves once.
    ListsCommand()
        : Command(QStringLiteral("lists"),
                  QStringLiteral(
                      "les listes d'un fichier, leur création et leur suppression / a file's lists, their "
                      "creation and removal"))
    {
        addPositional({QStringLiteral("FILE.zka"),
                       QStringLiteral("the contact file; --create starts it when it does not exist")});
        addOption(Cli::Option::value(
                      QStringLiteral("create"), QStringLiteral("NAME"),
                      QStringLiteral("create that list (repeatable; at most 64 lists of 32 characters)"))
                      .makeRepeatable());
        addOption(
            Cli::Option::value(QStringLiteral("delete"), QStringLiteral("NAME"),
                               QStringLiteral("remove that list; its members stay in the file (repeatable)"))
                .makeRepeatable());
        addDataFileOptions();
        addNote(QStringLiteral(
            "Without --create or --delete, prints each list with its member count. Changes are "
            "checked all before the file is saved: a refused one saves nothing."));
    }

protected:
    Exit execute(const Cli::Arguments& args, QTextStream& out, QTextStream& err) const override
    {
        const QString path = args.positional(0);
        const QStringList creations = args.values(QStringLiteral("create"));
        const QStringList removals = args.values(QStringLiteral("delete"));
        const bool changes = !creations.isEmpty() || !removals.isEmpty();
        Cli::Countries countries(args.countryFiles());
        ContactDocument document;
        ContactFileLock lock(path);
        // The lock is requested only for a run that changes something; a plain listing just reads.
        if (changes && !Cli::lockForChange(lock, err))
            return Exit::Refused;
        // A missing file is accepted only when --create is given: the load is skipped and the
        // document stays empty. With --delete alone, or with neither option, the load is
        // attempted.
        const bool fresh = !QFileInfo::exists(path);
        if (!(fresh && !creations.isEmpty()) && !Cli::loadContacts(path, document, countries, err))
            return Exit::Failure;
        // Removals come before creations, so a list can be deleted and created again under the
        // same name in one run. A list that is only being created by this run cannot be deleted by
        // it.
        for (const QString& name : removals) {
            // The index is looked up again for each name, because a removal can shift the lists
            // behind it.
            const int index = document.findList(name);
            if (index < 0)
                return args.usage(QStringLiteral("liste inconnue / unknown list: ") + name);
            ListEditing::remove(document, index);
        }
        for (const QString& name : creations) {
            // A message ID other than 0 means the list was refused. Returning here drops the
            // earlier changes of this run too, since they exist only in memory.
            const ListEditing::Result created = ListEditing::create(document, name);
            if (created.messageId != 0) {
                Cli::report(err, QStringLiteral("--create ") + name, Cli::text(created.messageId));
                return created.messageId == 1002 ? Exit::Refused : Exit::Usage;
            }
        }
        if (changes) {
            if (const Exit saved = Cli::saveContacts(path, document, err); saved != Exit::Success)
                return saved;
        }
        // The listing is printed after a change as well, and then shows the lists as saved. A
        // contact that belongs to two lists is counted in both.
        for (const CListe& list : std::as_const(document.lists)) {
            int members = 0;
            for (const CAbonne& contact : std::as_const(document.contacts))
                members += contact.isMemberOf(list.bit) ? 1 : 0;
            out << list.name << '\t' << members << '\n';
        }
        out << document.lists.size() << " liste(s) / list(s)\n";
        return Exit::Success;
    }
};

// Each command class needs a registration object of its own. Being at namespace scope, these are
// constructed at program start without a call from this code.
const Cli::Registration<RemindersCommand> kReminders;
const Cli::Registration<IncludeCommand> kInclude;
const Cli::Registration<ImportV10Command> kImportV10;
const Cli::Registration<ListsCommand> kLists;

} // namespace
