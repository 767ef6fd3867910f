/*
 * Turns settings into file paths: a path the user has set is returned exactly as stored, and
 * without one a fixed file name is placed in the data folder.
 */
#include "app/DataFiles.h"

#include "app/DataFolder.h"
#include "app/SettingsStore.h"
#include "app/StringTable.h"

namespace DataFiles {

QString namesFile(const SettingsStore& settings)
{
    const QString path = settings.setting(QStringLiteral("LanguageFile"), QString());
    // Testing for empty covers both a missing setting and one stored blank.
    return path.isEmpty() ? DataFolder::file(StringTable::text(51)) : path;
}

QString countryFile(const SettingsStore& settings)
{
    const QString path = settings.setting(QStringLiteral("CountryListFile"), QString());
    return path.isEmpty() ? DataFolder::file(QStringLiteral("Pays.zkp")) : path;
}

QString oldCountriesFile()
{
    return DataFolder::file(QStringLiteral("OldCountries.zkl"));
}

} // namespace DataFiles
