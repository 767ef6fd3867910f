/*
 * Builds the printed text of a postal address in two shapes, a block of lines and a single line,
 * from the address text and a country name looked up by id. Both put the country last, after a
 * line break, but only the block heeds the address's country mode. The single line turns its
 * breaks into visible characters at the very end, once the whole text is joined.
 */
#include "printing/AddressComposer.h"

#include "data/CAdresse.h"
#include "interchange/CountryLookup.h"
#include "text/Cp1252.h"

namespace AddressComposer {

QString capitals(const QString& text)
{
    QString out = text;
    for (qsizetype i = 0; i < out.size(); ++i) {
        const QChar c = out[i];
        const QChar upper = c.toUpper();
        if (upper == c)
            continue;
        const QChar pair[] = {c, upper};
        // Within the code page only: a capital it cannot hold would turn the name into another
        // script (µ into Greek Mu).
        if (Cp1252::canEncode(QStringView(pair, 1)) && !Cp1252::canEncode(QStringView(pair + 1, 1)))
            continue;
        // One character replaces one, so the length stays the same. A letter the code page cannot
        // hold to begin with is capitalised too.
        out[i] = upper;
    }
    return out;
}

QString envelopeBlock(const CAdresse& address, const CountryLookup& countries)
{
    QString text = address.firstLine + QStringLiteral("\r\n") + address.text;
    if (address.countryAtEnd != CAdresse::No) {
        if (!text.endsWith(QLatin1Char('\r')) && !text.endsWith(QLatin1Char('\n')))
            text += QStringLiteral("\r\n");
        const QString country = countries.name(address.countryId);
        text += address.countryAtEnd == CAdresse::Capitals ? capitals(country) : country;
    }
    return text;
}

QString listText(const CAdresse& address, const CountryLookup& countries, bool symboliseCR)
{
    QString text = address.text;
    const QString country = countries.name(address.countryId);
    // Only a full CR LF counts as a line end here, and an empty country name adds no break.
    if (!text.endsWith(QStringLiteral("\r\n")) && !country.isEmpty())
        text += QStringLiteral("\r\n");
    text += country;
    // "Rue A", CR LF, "Paris" becomes "Rue A¶ Paris", or "Rue A  Paris" with two spaces.
    text.replace(QLatin1Char('\r'), symboliseCR ? QChar(0xB6) : QLatin1Char(' '));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return text;
}

} // namespace AddressComposer
