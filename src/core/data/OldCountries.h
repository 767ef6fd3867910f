#pragma once

#include "data/ContactFile.h"

#include <QList>
#include <QString>

class CCountry;

namespace OldCountries {

// What reading a file older than version 528 needs: the conversion table built from these
// countries and the old names of the file at that path (normally DataFiles::oldCountriesFile()).
// The provider gives nothing when that file does not exist, and reads it only when called.
ContactFile::ConversionProvider provider(const QList<CCountry>& countries, const QString& oldCountriesPath);

} // namespace OldCountries
