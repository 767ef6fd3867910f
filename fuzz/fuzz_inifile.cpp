// The private-profile reader (names files, OldCountries.zkl) on untrusted bytes, and the country
// name conversion that old contact files go through with it.

#include "data/CountryConversion.h"
#include "telephony/CCountry.h"
#include "text/IniFile.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    IniFile ini;
    ini.parse(bytes);
    const QStringList sections = ini.sections();
    QList<QStringList> keys;
    for (const QString& section : sections) {
        keys.append(ini.keys(section));
        for (const QString& key : keys.last())
            (void)ini.value(section, key);
    }

    // Written back and read again, the file has the same sections and keys.
    const QByteArray written = ini.serialize();
    IniFile again;
    again.parse(written);
    if (again.sections() != sections)
        std::abort();
    for (qsizetype i = 0; i < sections.size(); ++i) {
        if (again.keys(sections[i]) != keys[i])
            std::abort();
    }

    // Edits keep it consistent.
    again.setValue(QStringLiteral("Countries"), QStringLiteral("33"), QStringLiteral("France"));
    if (again.value(QStringLiteral("countries"), QStringLiteral("33")) != QStringLiteral("France"))
        std::abort();
    again.remove(QStringLiteral("Countries"), QStringLiteral("33"));
    if (again.contains(QStringLiteral("Countries"), QStringLiteral("33")))
        std::abort();

    // As OldCountries.zkl for a small country table.
    QList<CCountry> countries;
    for (const qint32 id : {1, 33, 44, 9000}) {
        CCountry c;
        c.ID = id;
        c.Name = QStringLiteral("Pays %1").arg(id);
        countries.append(c);
    }
    const CountryConversion conversion = buildCountryConversion(countries, ini);
    (void)conversion.idForName(ini.value(QStringLiteral("Countries"), QStringLiteral("33")));
    (void)conversion.idForName(QStringLiteral("Pays 44"));
    return 0;
}
