#pragma once

#include <QHash>
#include <QString>

class CountryTable;
class CTelephone;

// One written form for every way a phone number can be entered: "06 12 34 56 78" with no
// country, zone "06" and number "12 34 56 78" in France, "+33 6 12 34 56 78" and
// "0033 (0)6 12 34 56 78" all become "+33612345678". The international rule of the phone's
// country (or of the home country for a phone without one) composes the number as if it were
// called from abroad with "+" as the exit prefix, so the trunk digit a rule drops is dropped.
class PhoneKey
{
public:
    // The home country gives its rules to numbers stored without a country, and its exit prefix
    // to numbers written in international form ("00 49 ...", "011 1 ...").
    PhoneKey(const CountryTable& countries, qint32 homeCountryId);

    // "+" and the digits; a number that no rule can place keeps its national digits behind the
    // country's ID ("#9001:0123") or behind "~" when it has no country at all. Empty for a
    // command line (type 8) and for a number without digits.
    QString international(const CTelephone& phone) const;

    // Numbers shorter than this (emergency and service numbers) are too common to mean that
    // two contacts are the same person.
    static constexpr int MinDigits = 6;
    // The last digits, enough to recognise one number written with or without its country;
    // empty when the key has fewer.
    static constexpr int TailDigits = 8;
    static QString tail(const QString& key);
    static int digitCount(const QString& key);

    qint32 homeCountryId() const { return m_homeCountryId; }

private:
    struct Country
    {
        bool known = false;
        QString ruleInternational;
    };
    Country country(qint32 id) const;
    QString national(qint32 countryId, const QString& zoneDigits, const QString& numberDigits) const;

    const CountryTable& m_countries;
    qint32 m_homeCountryId = 0;
    QStringList m_exitPrefixes;
    mutable QHash<qint32, Country> m_cache;
};
