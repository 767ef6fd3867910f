// reminders, include and import-v10: the document operations from the command line.

#include "CliCommand.h"

#include "app/DateText.h"
#include "data/Collation.h"
#include "document/ContactFileInclusion.h"
#include "document/Version10Import.h"
#include "reminders/FixedClock.h"
#include "reminders/ReminderStatus.h"

namespace {

using Cli::Exit;

// The bit of the list named by --list (compared as list names are), 0 without the option.
bool listBit(const ContactDocument& document, const QString& name, quint64& bit, QTextStream& err)
{
    bit = 0;
    if (name.isEmpty())
        return true;
    const int index = document.findList(name);
    if (index < 0) {
        err << "zorvik-cli: liste inconnue / unknown list: " << name << '\n';
        return false;
    }
    bit = document.lists[index].bit;
    return true;
}

QString dayAndMonth(DateNumber n)
{
    return QStringLiteral("%1/%2").arg(Dates::day(n), 2, 10, QLatin1Char('0')).arg(Dates::month(n), 2, 10, QLatin1Char('0'));
}

void describe(const CAbonne& contact, const QDateTime& now, QTextStream& out)
{
    const DateText& dates = DateText::current();
    for (const CDateNaissance& date : contact.dates) {
        const QString what = date.annotation.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(date.annotation);
        switch (ReminderStatus::DateStatus(date, now.date())) {
        case ReminderStatus::StatusToday: out << "    aujourd'hui / today: " << dayAndMonth(date.date) << what << '\n'; break;
        case ReminderStatus::StatusSoon: out << "    bientôt / soon: " << dayAndMonth(date.date) << what << '\n'; break;
        case ReminderStatus::StatusPast: out << "    passé / past: " << dayAndMonth(date.date) << what << '\n'; break;
        default: break;
        }
    }
    for (const CAlarme& alarm : contact.alarms) {
        if (ReminderStatus::AlarmDue(alarm, now))
            out << "    alarme / alarm: " << dates.textFromDate(alarm.date) << ' '
                << Cli::oneLine(alarm.reason) << '\n';
    }
}

Exit runReminders(const QStringList& arguments, QTextStream& out, QTextStream& err)
{
    QStringList args = arguments;
    const QString todayText = Cli::takeOption(args, QStringLiteral("--today"));
    if (Cli::unknownOption(args, err) || args.isEmpty()) {
        err << "zorvik-cli: reminders FILE... [--today YYYY-MM-DD]\n";
        return Exit::Usage;
    }
    QDateTime now = QDateTime::currentDateTime();
    if (!todayText.isEmpty()) {
        const QDate today = QDate::fromString(todayText, Qt::ISODate);
        if (!today.isValid()) {
            err << "zorvik-cli: date invalide / invalid date: " << todayText << '\n';
            return Exit::Usage;
        }
        now = FixedClock(today).now();
    }
    Cli::Countries countries;
    bool due = false;
    int failed = 0;
    for (const QString& path : std::as_const(args)) {
        ContactDocument document;
        if (!Cli::loadContacts(path, document, countries, err)) {
            ++failed;
            continue;
        }
        for (const CAbonne& contact : std::as_const(document.contacts)) {
            if (ReminderStatus::ContactStatus(contact, now) == 0)
                continue;
            due = true;
            out << path << ": " << contact.titleLine().trimmed() << '\n';
            describe(contact, now, out);
        }
    }
    // "Nothing due" is only an answer when every file was read.
    if (failed == args.size())
        return Exit::Failure;
    if (failed > 0)
        return Exit::Incomplete;
    return due ? Exit::SomethingDue : Exit::Success;
}

// Too many contacts is a limit saying no; the rest are files that could not be read.
Exit inclusionExit(ContactFileInclusion::Result result)
{
    return result == ContactFileInclusion::Result::TooMany ? Exit::Refused : Exit::Failure;
}

Exit runInclude(const QStringList& arguments, QTextStream& out, QTextStream& err)
{
    QStringList args = arguments;
    const QString listName = Cli::takeOption(args, QStringLiteral("--list"));
    if (Cli::unknownOption(args, err) || args.size() != 2) {
        err << "zorvik-cli: include INTO.zka FROM.zka [--list NAME]\n";
        return Exit::Usage;
    }
    Cli::Countries countries;
    ContactDocument document;
    if (!Cli::loadContacts(args[0], document, countries, err))
        return Exit::Failure;
    quint64 bit = 0;
    if (!listBit(document, listName, bit, err))
        return Exit::Usage;
    const auto outcome = ContactFileInclusion::includeFile(document, args[1], bit, countries.conversion());
    if (outcome.result != ContactFileInclusion::Result::Ok) {
        Cli::report(err, args[1], Cli::text(ContactFileInclusion::messageId(outcome.result)));
        return inclusionExit(outcome.result);
    }
    if (const Exit saved = Cli::saveContacts(args[0], document, err); saved != Exit::Success)
        return saved;
    out << outcome.added << " abonné(s) inclus / contact(s) included\n";
    return Exit::Success;
}

Exit runImportV10(const QStringList& arguments, QTextStream& out, QTextStream& err)
{
    QStringList args = arguments;
    const QString listName = Cli::takeOption(args, QStringLiteral("--list"));
    if (Cli::unknownOption(args, err) || args.size() != 2) {
        err << "zorvik-cli: import-v10 INTO.zka FROM.dat [--list NAME]\n";
        return Exit::Usage;
    }
    ContactDocument document;
    if (!Cli::loadContacts(args[0], document, err))
        return Exit::Failure;
    quint64 bit = 0;
    if (!listBit(document, listName, bit, err))
        return Exit::Usage;
    const auto outcome = Version10Import::importFile(document, args[1], bit);
    const bool truncated = outcome.result == Version10Import::Result::Truncated;
    if (outcome.result != Version10Import::Result::Ok && !truncated) {
        Cli::report(err, args[1], Cli::text(Version10Import::messageId(outcome.result)));
        return outcome.result == Version10Import::Result::TooMany ? Exit::Refused : Exit::Failure;
    }
    if (!outcome.contacts.isEmpty()) {
        if (const Exit saved = Cli::saveContacts(args[0], document, err); saved != Exit::Success)
            return saved;
    }
    out << outcome.contacts.size() << " abonné(s) importé(s) / contact(s) imported\n";
    if (truncated) {
        err << "zorvik-cli: " << args[1] << ": fichier tronqué, " << outcome.contacts.size() << " sur "
            << outcome.declared << " / truncated file, " << outcome.contacts.size() << " of " << outcome.declared
            << '\n';
        return outcome.contacts.isEmpty() ? Exit::Failure : Exit::Incomplete;
    }
    return Exit::Success;
}

const CliRegistration kReminders{CliCommand{
    QStringLiteral("reminders"),
    QStringLiteral(
        "FILE... [--today YYYY-MM-DD]   what is due; exit 0 nothing due, 5 something due, 1 no file "
        "read, 4 some files not read"),
    &runReminders}};
const CliRegistration kInclude{CliCommand{QStringLiteral("include"),
                                          QStringLiteral("INTO.zka FROM.zka [--list NAME]   add the contacts of FROM"),
                                          &runInclude}};
const CliRegistration kImportV10{CliCommand{QStringLiteral("import-v10"),
                                            QStringLiteral("INTO.zka FROM.dat [--list NAME]   add a version 1.0 file"),
                                            &runImportV10}};

} // namespace
