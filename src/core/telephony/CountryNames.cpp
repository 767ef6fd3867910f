/*
 * Each change loads the names file, alters one entry and saves the file again.
 */
#include "telephony/CountryNames.h"

#include "text/IniFile.h"

namespace CountryNames {

namespace {

const QString kSection = QStringLiteral("Countries");

} // namespace

bool write(const QString& namesFile, qint32 id, const QString& name)
{
    IniFile file;
    // A failed load does not stop the write, whereas remove() gives up.
    file.load(namesFile);
    file.setValue(kSection, QString::number(id), name);
    return file.save(namesFile);
}

bool remove(const QString& namesFile, qint32 id)
{
    IniFile file;
    if (!file.load(namesFile))
        return false;
    file.remove(kSection, QString::number(id));
    return file.save(namesFile);
}

} // namespace CountryNames
