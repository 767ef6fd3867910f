/*
 * Wraps the loading of old country names in a callable that builds a fresh table on each call.
 */
#include "data/OldCountries.h"

#include "telephony/CCountry.h"
#include "text/IniFile.h"

namespace OldCountries {

ContactFile::ConversionProvider provider(const QList<CCountry>& countries, const QString& oldCountriesPath)
{
    // Captured by copy, so the provider can outlive the caller's list and path.
    return [countries, oldCountriesPath]() -> std::optional<CountryConversion> {
        IniFile oldNames;
        if (oldCountriesPath.isEmpty() || !oldNames.load(oldCountriesPath))
            return std::nullopt;
        return buildCountryConversion(countries, oldNames);
    };
}

} // namespace OldCountries
