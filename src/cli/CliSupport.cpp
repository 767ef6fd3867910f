#include "CliSupport.h"

#include "CliCommand.h"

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
    return text.simplified();
}

QString text(int id)
{
    return oneLine(StringTable::text(id));
}

void report(QTextStream& err, const QString& subject, const QString& message)
{
    err << "zorvik-cli: " << subject << ": " << message << '\n';
}

bool unknownOption(const QStringList& args, QTextStream& err)
{
    for (const QString& arg : args) {
        if (arg.startsWith(QLatin1StringView("--"))) {
            err << "zorvik-cli: option inconnue / unknown option: " << arg << '\n';
            return true;
        }
    }
    return false;
}

CountryFiles CountryFiles::from(const SettingsStore& settings)
{
    return CountryFiles{DataFiles::countryFile(settings), DataFiles::namesFile(settings),
                        DataFiles::oldCountriesFile()};
}

CountryFiles CountryFiles::standard()
{
    return from(SettingsStore());
}

void CountryFiles::takeOptions(QStringList& args)
{
    countries = takeOption(args, QStringLiteral("--countries"), countries);
    names = takeOption(args, QStringLiteral("--names"), names);
    oldCountries = takeOption(args, QStringLiteral("--old-countries"), oldCountries);
}

Countries::Countries(CountryFiles files) : m_files(std::move(files)) {}

void Countries::load()
{
    if (!m_result)
        m_result = m_table.load(m_files.countries, IniFile(m_files.names));
}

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

bool Countries::require(QTextStream& err)
{
    if (result() == CountryTable::Result::Ok)
        return true;
    if (!m_told)
        report(err, m_files.countries, text(CountryTable::messageId(*m_result)));
    m_told = true;
    return false;
}

const CountryTable& Countries::tableOrWarn(QTextStream& err)
{
    require(err);
    return m_table;
}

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
        return QFileInfo::exists(path) ? QStringLiteral("fichier illisible / cannot be read")
                                       : QStringLiteral("fichier introuvable / no such file");
    }
}

} // namespace

bool loadContacts(const QString& path, ContactDocument& document, Countries& countries, QTextStream& err,
                  int* version)
{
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
    if (result == ContactFile::Result::Ok)
        return true;
    QString message = text(ContactFile::messageId(result));
    if (result == ContactFile::Result::Damaged)
        message += QStringLiteral(" (fichier tronqué ou endommagé / truncated or damaged file)");
    else if (result == ContactFile::Result::OldCountriesMissing)
        message += QStringLiteral(" (") + countries.files().oldCountries + u')';
    report(err, path, message);
    return false;
}

bool loadContacts(const QString& path, ContactDocument& document, QTextStream& err)
{
    Countries countries;
    return loadContacts(path, document, countries, err);
}

bool saveContacts(const QString& path, const ContactDocument& document, QTextStream& err)
{
    const ContactFile::Result result = ContactFile::save(path, document);
    if (result == ContactFile::Result::Ok)
        return true;
    report(err, path, text(ContactFile::messageId(result)));
    return false;
}

} // namespace Cli
