#pragma once

#include "data/ContactFile.h"
#include "data/ContactFileLock.h"
#include "telephony/CountryTable.h"

#include <QString>
#include <QStringList>
#include <QTextStream>

#include <optional>

class SettingsStore;

namespace Cli {

// The exit status of every command, the same for all of them so that a script tests one table.
// The values are part of the program's interface: never renumber them.
enum class Exit
{
    Success = 0,     // the job was done (for reminders: nothing is due)
    Failure = 1,     // it could not be done: a file unreadable, damaged or not written, a device or
                     // server error
    Usage = 2,       // unknown command, unknown option, bad or missing argument
    Refused = 3,     // a server or a limit said no: login refused, too many contacts, phones...
    Incomplete = 4,  // part of it was done: some messages, cards or files failed
    SomethingDue = 5 // reminders only: the files were read and something is due. Kept apart from
                     // Failure so that a checking script never mistakes a damaged file for an alarm
};

// The exit status table as the help prints it, one line a status.
QString exitStatusHelp();

// A message on one line: texts of the string table may hold line breaks.
QString oneLine(const QString& text);
// Text n of the string table on one line.
QString text(int id);

// "zorvik-cli: SUBJECT: MESSAGE" on err.
void report(QTextStream& err, const QString& subject, const QString& message);

// The files the country table is read from: those the settings name, else the data folder's
// ("Pays.zkp", the names file of the language, "OldCountries.zkl") — the window's own lookup.
struct CountryFiles
{
    QString countries;
    QString names;
    QString oldCountries;

    static CountryFiles from(const SettingsStore& settings);
    // From the user's settings.
    static CountryFiles standard();
};

// The country table a command needs, read once on first use.
class Countries
{
public:
    explicit Countries(CountryFiles files = CountryFiles::standard());
    // The conversion refers to this object.
    Countries(const Countries&) = delete;
    Countries& operator=(const Countries&) = delete;

    const CountryFiles& files() const { return m_files; }
    // The table: empty (or short) when its file could not be read.
    const CountryTable& table();
    CountryTable::Result result();
    // True when the table was read; otherwise tells why on err (once) and returns false.
    bool require(QTextStream& err);
    // The table, telling on err (once) when its file could not be read: for commands that can go
    // on without country names.
    const CountryTable& tableOrWarn(QTextStream& err);
    // What files older than the current version need to turn their country names into IDs.
    ContactFile::ConversionProvider conversion();

private:
    void load();

    CountryFiles m_files;
    CountryTable m_table;
    std::optional<CountryTable::Result> m_result;
    bool m_told = false;
};

// Reads a contact file of any version, converting an old one's country names through the
// country table (which must then be readable). On failure the document is untouched and err
// tells which file and why.
bool loadContacts(const QString& path, ContactDocument& document, Countries& countries, QTextStream& err,
                  int* version = nullptr);
// The same, with the user's country files.
bool loadContacts(const QString& path, ContactDocument& document, QTextStream& err);

// Holds the contact file's lock from before its read until the command ends, so that two runs
// changing one file take turns instead of one refusing the other's save. False, with the cause in
// err, when another program keeps the file for longer than a save takes: the command is refused.
bool lockForChange(ContactFileLock& lock, QTextStream& err);

// Writes the document through a temporary file; err tells when it could not. Refused when the
// file changed on disk since loadContacts() read it (or another program is saving it), or when
// it would grow past what the reader accepts; Failure when it could not be written.
Exit saveContacts(const QString& path, const ContactDocument& document, QTextStream& err);

} // namespace Cli
