/*
 * Builds and searches a list of name and ID pairs in which order decides: old names go in before
 * current ones, and the search stops at the first match, so an old name wins over another
 * country's equal current name.
 */
#include "data/CountryConversion.h"

#include "telephony/CCountry.h"
#include "text/IniFile.h"

namespace {

bool equalsIgnoringAsciiCase(const QString& a, const QString& b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        char16_t x = a[i].unicode();
        char16_t y = b[i].unicode();
        // Only A to Z are folded, so accented letters must match exactly: "É" and "é" differ.
        if (x >= u'A' && x <= u'Z')
            x += 32;
        if (y >= u'A' && y <= u'Z')
            y += 32;
        if (x != y)
            return false;
    }
    return true;
}

} // namespace

qint32 CountryConversion::idForName(const QString& name) const
{
    for (const auto& pair : m_pairs) {
        if (equalsIgnoringAsciiCase(pair.first, name))
            return pair.second;
    }
    return 0;
}

CountryConversion buildCountryConversion(const QList<CCountry>& countries, const IniFile& oldCountries)
{
    CountryConversion table;
    for (const CCountry& country : countries) {
        // The old program read these names into an 80-byte buffer.
        const QString old = oldCountries.value(QStringLiteral("Countries"), QString::number(country.ID)).left(79);
        // An empty entry would match an empty country name, so it is left out.
        if (!old.isEmpty())
            table.add(old, country.ID);
    }
    for (const CCountry& country : countries)
        table.add(country.Name, country.ID);
    return table;
}
