/*
 * Builds the phones, addresses and persons that tests hand to the duplicate code, filling the
 * fields given as arguments or by the parameter defaults. countries() loads the country table that
 * a finder is built on, and the builders nest, as in person(name, firstName, {phone(number)}).
 */
#pragma once

// Small contacts for the duplicate search and merge tests, and the shipped country table.

#include "data/CAbonne.h"
#include "telephony/CountryTable.h"
#include "text/IniFile.h"

#include <QMetaType>

namespace DupTest {

inline constexpr qint32 France = 250;
inline constexpr qint32 Germany = 276;
inline constexpr qint32 Belgium = 56;
inline constexpr qint32 UnitedStates = 840;
inline constexpr qint32 UnitedKingdom = 826;
inline constexpr qint32 Italy = 380;

inline const CountryTable& countries()
{
    // The table is loaded on the first call and lives until the process ends, so the returned
    // reference stays valid for a finder that holds on to it.
    static const CountryTable table = [] {
        CountryTable t;
        const QString data = QStringLiteral(ZORVIK_SOURCE_DATA_DIR);
        t.load(data + QStringLiteral("/Pays.zkp"), IniFile(data + QStringLiteral("/ZorvikFrench.zkl")));
        return t;
    }();
    return table;
}

inline CTelephone phone(const QString& number, qint32 country = 0, const QString& zone = {},
                        quint16 type = CTelephone::Generic)
{
    CTelephone t;
    t.type = type;
    t.number = number;
    t.countryId = country;
    t.zone = zone;
    return t;
}

inline CAdresse email(const QString& text)
{
    CAdresse a;
    a.type = CAdresse::Email;
    a.text = text;
    return a;
}

inline CAdresse postal(const QString& text, qint32 country = 0)
{
    CAdresse a;
    a.type = CAdresse::Postal;
    a.text = text;
    a.countryId = country;
    return a;
}

inline CAbonne person(const QString& name, const QString& firstName, const QList<CTelephone>& phones = {},
                      const QList<CAdresse>& addresses = {})
{
    CAbonne c;
    c.name = name;
    c.firstName = firstName;
    c.phones = phones;
    c.addresses = addresses;
    return c;
}

} // namespace DupTest

// Has to stand at global scope, outside DupTest; it lets a CAbonne travel in a QVariant.
Q_DECLARE_METATYPE(CAbonne)
