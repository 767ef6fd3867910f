/*
 * Gives the commands of zorvik-cli their shared services: messages in two languages, access to the
 * country files, and loading and saving of contact files with errors reported in one form.
 * Countries reads its table on first need and remembers the outcome, so one object passed to
 * several loads reads once and complains once. A load puts a stamp of the file into the document,
 * and a later save relies on it to notice that the file has changed meanwhile.
 */
#include "CliSupport.h"

#include "app/DataFiles.h"
#include "app/SettingsStore.h"
#include "app/StringTable.h"
#include "data/FileVersion.h"
#include "data/OldCountries.h"
#include "text/IniFile.h"
#include "text/WholeFile.h"

#include <QFileInfo>

namespace Cli {

QString exitStatusHelp()
{
    // The wording has to follow the Exit values the commands return: saveContacts, for one,
    // answers Refused when the file is busy or too large.
    return QStringLiteral(
        "  0  succès / success (reminders: rien n'est dû / nothing is due)\n"
        "  1  échec / failure: a file unreadable, damaged or not written, a device or server error\n"
        "  2  usage: unknown command or option, bad or missing argument\n"
        "  3  refusé / refused: a server or a limit said no (login, too many contacts...)\n"
        "  4  incomplet / incomplete: part of the work was done (some messages, cards or files failed)\n"
        "  5  reminders: quelque chose est dû / something is due (every file was read)\n");
}

QString oneLine(const QString& text)
{
    // Runs of white space, line breaks included, become one space and the ends are trimmed, so
    // "a\n  b" gives "a b" and a message stays on one line.
    return text.simplified();
}

namespace {

// The English of the texts the commands print, so that every message reads in both languages
// like the command line's own; the French is the string table's (or a language module's).
const char* englishText(int id)
{
    // The ids are those of the string table. A message without a case here is still printed, but
    // in the table's language alone.
    switch (id) {
    case 1002:
        return "no more lists: the limit is reached";
    case 1019:
        return "the list's name cannot be empty";
    case 1022:
        return "the contact file could not be saved";
    case 1025:
        return "no more contacts: the file's limit is reached";
    case 1028:
        return "the contact file could not be read";
    case 1029:
        return "the file is not in the right format";
    case 1030:
        return "the file does not hold all its data";
    case 1043:
        return "a contact cannot have more than 1000 keys or passwords";
    case 1046:
        return "this contact cannot take more phones";
    case 1049:
        return "this contact cannot take more addresses";
    case 1055:
        return "the call failed on a communication error";
    case 1058:
        return "the country file could not be read";
    case 1059:
        return "wrong country file format";
    case 1061:
        return "the country file could not be saved";
    case 1069:
        return "the envelope formats file could not be read";
    case 1070:
        return "wrong envelope formats file format";
    case 1071:
        return "the envelope formats file could not be saved";
    case 1084:
        return "the vCard files could not be created";
    case 1090:
        return "the LDIF file could not be saved";
    case 1108:
        return "another list has this name";
    case 1139:
        return "the text file could not be exported";
    case 1140:
        return "the text file could not be imported";
    case 1141:
        return "the fields must include the contact's name to import a text file";
    case 1147:
        return "the messages need recipients";
    case 1154:
        return "OldCountries.zkl is needed to read a file of an old version";
    case 1162:
        return "the message could not be sent; the mailing stops";
    case 20235:
        return "give the SMTP server and the sender's address";
    case 20329:
        return "the contact file must be saved before it is synced";
    case 20610:
        return "these two contacts cannot be merged";
    default:
        return nullptr;
    }
}

} // namespace

// Joins the table's text and the English with a slash: id 1029 gives the table's text, then " /
// the file is not in the right format". Only the first part goes through oneLine, as the English
// texts are already single lines.
QString text(int id)
{
    const QString french = oneLine(StringTable::text(id));
    const char* english = englishText(id);
    return english ? french + QStringLiteral(" / ") + QString::fromUtf8(english) : french;
}

void report(QTextStream& err, const QString& subject, const QString& message)
{
    err << "zorvik-cli: " << subject << ": " << message << '\n';
}

// Two of the paths depend on the settings; that of the old countries file does not.
CountryFiles CountryFiles::from(const SettingsStore& settings)
{
    return CountryFiles{DataFiles::countryFile(settings), DataFiles::namesFile(settings),
                        DataFiles::oldCountriesFile()};
}

CountryFiles CountryFiles::standard()
{
    return from(SettingsStore());
}

// Only keeps the paths; no file is read until load runs.
Countries::Countries(CountryFiles files) : m_files(std::move(files)) {}

void Countries::load()
{
    // A failed load fills m_result as well, so it is not tried again during the life of the
    // object.
    if (!m_result)
        m_result = m_table.load(m_files.countries, IniFile(m_files.names));
}

// Returns the table whatever the outcome of the load; a caller that needs to know asks result() or
// require().
const CountryTable& Countries::table()
{
    load();
    return m_table;
}

CountryTable::Result Countries::result()
{
    load();
    return *m_result;
}

// The answer is false on every call after a failed load, but the message is printed only the first
// time.
bool Countries::require(QTextStream& err)
{
    if (result() == CountryTable::Result::Ok)
        return true;
    if (!m_told)
        report(err, m_files.countries, text(CountryTable::messageId(*m_result)));
    m_told = true;
    return false;
}

// For work that can go on without the country file: the failure is reported, and the table is
// handed over as the load left it.
const CountryTable& Countries::tableOrWarn(QTextStream& err)
{
    require(err);
    return m_table;
}

// The returned function holds this object's address, so the object must outlive it and stay in
// place. It reports nothing itself if the table fails to load, which is why loadContacts calls
// require first for old versions.
ContactFile::ConversionProvider Countries::conversion()
{
    // The table is read only when a file turns out to need it.
    return [this] { return OldCountries::provider(table().countries, m_files.oldCountries)(); };
}

namespace {

QString readFailure(WholeFile::Status status, const QString& path)
{
    switch (status) {
    case WholeFile::Status::TooLarge:
        return QStringLiteral("fichier trop grand / file too large");
    case WholeFile::Status::ReadError:
        return QStringLiteral("erreur de lecture / read error");
    default:
        // The other statuses do not tell a missing file from one that cannot be opened, so the
        // path is looked up again just to word the message.
        return QFileInfo::exists(path) ? QStringLiteral("fichier illisible / cannot be read")
                                       : QStringLiteral("fichier introuvable / no such file");
    }
}

} // namespace

// Waits up to SaveWaitMs for another holder to finish. Only Busy stops the command; every other
// status lets it go on. The lock belongs to the caller, who has to keep it alive for as long as
// the change lasts.
bool lockForChange(ContactFileLock& lock, QTextStream& err)
{
    if (lock.acquire(ContactFileLock::SaveWaitMs) != ContactFileLock::Status::Busy)
        return true;
    err << "zorvik-cli: " << text(21646) << '\n';
    return false;
}

// Returns true only after a full read; each failure is reported on err. The version, when asked
// for, is set as soon as the bytes are in memory, so it is filled even if the country check or the
// parsing then fails.
bool loadContacts(const QString& path, ContactDocument& document, Countries& countries, QTextStream& err,
                  int* version)
{
    // Taken before reading: what a save of the document checks the file against.
    FileStamp stamp = FileStamp::of(path);
    const WholeFile::Result file = WholeFile::read(path, ContactFile::MaxFileSize);
    if (!file.ok()) {
        report(err, path, text(1028) + QStringLiteral(" (") + readFailure(file.status, path) + u')');
        return false;
    }
    const int fileVersion = ContactFile::version(file.view());
    if (version)
        *version = fileVersion;
    // Old files name their countries: without the table their phones and addresses would lose them.
    if (fileVersion >= FileVersion::V20 && fileVersion < FileVersion::Current && !countries.require(err))
        return false;
    const ContactFile::Result result = ContactFile::read(file.view(), document, countries.conversion());
    if (result == ContactFile::Result::Ok) {
        // A stamp taken after the read would also cover a change made in between, and a save would
        // then overwrite that change unnoticed.
        document.stamp = std::move(stamp);
        return true;
    }
    QString message = text(ContactFile::messageId(result));
    if (result == ContactFile::Result::Damaged)
        message += QStringLiteral(" (fichier tronqué ou endommagé / truncated or damaged file)");
    else if (result == ContactFile::Result::OldCountriesMissing)
        message += QStringLiteral(" (") + countries.files().oldCountries + u')';
    report(err, path, message);
    return false;
}

// For a command that opens a single file. With several files, pass one Countries to the other
// overload, or the table may be read, and its failure told, once per file.
bool loadContacts(const QString& path, ContactDocument& document, QTextStream& err)
{
    Countries countries;
    return loadContacts(path, document, countries, err);
}

// Success prints nothing. A refusal is kept apart from a failure so that a script can tell a file
// that is in use, changed or over the limit from one that could not be written.
Exit saveContacts(const QString& path, const ContactDocument& document, QTextStream& err)
{
    const ContactFile::Result result = ContactFile::save(path, document);
    if (result == ContactFile::Result::Ok)
        return Exit::Success;
    report(err, path, text(ContactFile::messageId(result)));
    // Someone else's changes, or a file the program could not read again: nothing was written,
    // and nothing of theirs was lost.
    switch (result) {
    case ContactFile::Result::ChangedOnDisk:
    case ContactFile::Result::Busy:
    case ContactFile::Result::TooLarge: return Exit::Refused;
    default: return Exit::Failure;
    }
}

} // namespace Cli
