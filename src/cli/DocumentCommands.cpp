// reminders, include and import-v10: the document operations from the command line.

#include "CliCommand.h"

#include "app/DataFiles.h"
#include "app/DataFolder.h"
#include "app/DateText.h"
#include "app/StringTable.h"
#include "data/Collation.h"
#include "data/ContactFile.h"
#include "data/OldCountries.h"
#include "document/ContactFileInclusion.h"
#include "document/Version10Import.h"
#include "reminders/FixedClock.h"
#include "reminders/ReminderStatus.h"
#include "telephony/CountryTable.h"
#include "text/IniFile.h"

#include <QFileInfo>

namespace {

enum Exit { NothingDue = 0, SomethingDue = 1, Success = 0, Failure = 2 };

QString oneLine(QString text)
{
    return text.replace(u'\n', u' ').trimmed();
}

// Old files name their countries; the table that turns names into IDs is read only for them.
ContactFile::ConversionProvider conversion()
{
    return [] {
        CountryTable table;
        table.load(DataFolder::file(QStringLiteral("Pays.zkp")), IniFile(DataFolder::file(StringTable::text(51))));
        return OldCountries::provider(table.countries, DataFiles::oldCountriesFile())();
    };
}

bool load(const QString& path, ContactDocument& document, QTextStream& err)
{
    const ContactFile::Result result = ContactFile::load(path, document, conversion());
    if (result == ContactFile::Result::Ok)
        return true;
    err << "zorvik-cli: " << path << ": " << oneLine(StringTable::text(ContactFile::messageId(result))) << '\n';
    return false;
}

bool unexpected(const QStringList& args, QTextStream& err)
{
    for (const QString& arg : args) {
        if (arg.startsWith(QLatin1StringView("--"))) {
            err << "zorvik-cli: option inconnue / unknown option: " << arg << '\n';
            return true;
        }
    }
    return false;
}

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

bool save(const QString& path, const ContactDocument& document, QTextStream& err)
{
    if (ContactFile::save(path, document) == ContactFile::Result::Ok)
        return true;
    err << "zorvik-cli: " << path << ": " << oneLine(StringTable::text(1022)) << '\n';
    return false;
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
            out << "    alarme / alarm: " << dates.textFromDate(alarm.date) << ' ' << oneLine(alarm.reason) << '\n';
    }
}

int runReminders(const QStringList& arguments, QTextStream& out, QTextStream& err)
{
    QStringList args = arguments;
    const QString todayText = Cli::takeOption(args, QStringLiteral("--today"));
    if (unexpected(args, err) || args.isEmpty()) {
        err << "zorvik-cli: reminders FILE... [--today YYYY-MM-DD]\n";
        return Failure;
    }
    QDateTime now = QDateTime::currentDateTime();
    if (!todayText.isEmpty()) {
        const QDate today = QDate::fromString(todayText, Qt::ISODate);
        if (!today.isValid()) {
            err << "zorvik-cli: date invalide / invalid date: " << todayText << '\n';
            return Failure;
        }
        now = FixedClock(today).now();
    }
    bool due = false;
    bool failed = false;
    for (const QString& path : std::as_const(args)) {
        ContactDocument document;
        if (!load(path, document, err)) {
            failed = true;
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
    if (due)
        return SomethingDue;
    return failed ? Failure : NothingDue;
}

int runInclude(const QStringList& arguments, QTextStream& out, QTextStream& err)
{
    QStringList args = arguments;
    const QString listName = Cli::takeOption(args, QStringLiteral("--list"));
    if (unexpected(args, err) || args.size() != 2) {
        err << "zorvik-cli: include INTO.zka FROM.zka [--list NAME]\n";
        return Failure;
    }
    ContactDocument document;
    quint64 bit = 0;
    if (!load(args[0], document, err) || !listBit(document, listName, bit, err))
        return Failure;
    const auto outcome = ContactFileInclusion::includeFile(document, args[1], bit, conversion());
    if (outcome.result != ContactFileInclusion::Result::Ok) {
        err << "zorvik-cli: " << args[1] << ": "
            << oneLine(StringTable::text(ContactFileInclusion::messageId(outcome.result))) << '\n';
        return Failure;
    }
    if (!save(args[0], document, err))
        return Failure;
    out << outcome.added << " abonné(s) inclus / contact(s) included\n";
    return Success;
}

int runImportV10(const QStringList& arguments, QTextStream& out, QTextStream& err)
{
    QStringList args = arguments;
    const QString listName = Cli::takeOption(args, QStringLiteral("--list"));
    if (unexpected(args, err) || args.size() != 2) {
        err << "zorvik-cli: import-v10 INTO.zka FROM.dat [--list NAME]\n";
        return Failure;
    }
    ContactDocument document;
    quint64 bit = 0;
    if (!load(args[0], document, err) || !listBit(document, listName, bit, err))
        return Failure;
    const auto outcome = Version10Import::importFile(document, args[1], bit);
    const bool truncated = outcome.result == Version10Import::Result::Truncated;
    if (outcome.result != Version10Import::Result::Ok && !truncated) {
        err << "zorvik-cli: " << args[1] << ": "
            << oneLine(StringTable::text(Version10Import::messageId(outcome.result))) << '\n';
        return Failure;
    }
    if (!outcome.contacts.isEmpty() && !save(args[0], document, err))
        return Failure;
    out << outcome.contacts.size() << " abonné(s) importé(s) / contact(s) imported\n";
    if (truncated) {
        err << "zorvik-cli: " << args[1] << ": fichier tronqué, " << outcome.contacts.size() << " sur "
            << outcome.declared << " / truncated file, " << outcome.contacts.size() << " of " << outcome.declared
            << '\n';
        return Failure;
    }
    return Success;
}

const CliRegistration kReminders{CliCommand{
    QStringLiteral("reminders"),
    QStringLiteral("FILE... [--today YYYY-MM-DD]   what is due; exit 0 nothing, 1 something, 2 error"),
    &runReminders}};
const CliRegistration kInclude{CliCommand{QStringLiteral("include"),
                                          QStringLiteral("INTO.zka FROM.zka [--list NAME]   add the contacts of FROM"),
                                          &runInclude}};
const CliRegistration kImportV10{CliCommand{QStringLiteral("import-v10"),
                                            QStringLiteral("INTO.zka FROM.dat [--list NAME]   add a version 1.0 file"),
                                            &runImportV10}};

} // namespace
