#pragma once

#include <QString>

// The "Countries" entries of a names file, which the country dialogs write at once: key = the
// country ID in decimal, value = its name.
namespace CountryNames {

bool write(const QString& namesFile, qint32 id, const QString& name);
bool remove(const QString& namesFile, qint32 id);

} // namespace CountryNames
