/*
 * Builds providers that do no work until called; each call looks for the old names file again and
 * builds a fresh table.
 */
#include "document/OldCountriesSource.h"

#include "app/DataFolder.h"
#include "text/IniFile.h"

#include <QFileInfo>

namespace OldCountriesSource {

ContactFile::ConversionProvider provider(std::function<QList<CCountry>()> countries)
{
    // The data folder is looked up when the provider runs, not when it is created.
    return [countries = std::move(countries)]() -> std::optional<CountryConversion> {
        return provider(DataFolder::file(QStringLiteral("OldCountries.zkl")), countries)();
    };
}

ContactFile::ConversionProvider provider(const QString& oldCountriesPath, std::function<QList<CCountry>()> countries)
{
    return [oldCountriesPath, countries = std::move(countries)]() -> std::optional<CountryConversion> {
        if (!QFileInfo(oldCountriesPath).isFile())
            return std::nullopt;
        const IniFile oldNames(oldCountriesPath);
        if (!oldNames.exists())
            return std::nullopt;
        // Calling an empty std::function would throw, so an empty country list stands in.
        return buildCountryConversion(countries ? countries() : QList<CCountry>(), oldNames);
    };
}

} // namespace OldCountriesSource
