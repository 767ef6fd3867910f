#pragma once

#include "data/ContactFile.h"
#include "telephony/CCountry.h"

#include <QList>
#include <functional>

// The conversion table that contact files before version 528 need, built from the file
// "OldCountries.zkl" of the data folder and the current country table. Nothing when that file
// is missing, which refuses the old file with text 1154.
namespace OldCountriesSource {

// countries gives the current country table; it is asked only when an old file is read.
ContactFile::ConversionProvider provider(std::function<QList<CCountry>()> countries);
// The same, with the file at a given path.
ContactFile::ConversionProvider provider(const QString& oldCountriesPath, std::function<QList<CCountry>()> countries);

} // namespace OldCountriesSource
