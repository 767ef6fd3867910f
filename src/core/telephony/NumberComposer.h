#pragma once

#include "telephony/CallerLocation.h"

#include <QString>

class CCountry;
class CountryTable;
class SettingsStore;

// Turns a phone entry (number, zone, country, numbering rule) and the caller's location into the
// digits to dial, with the rules of the destination country and the exit prefix of the caller's.
namespace NumberComposer {

enum class CallKind
{
    Local,
    LongDistance,
    International
};

// The numbering rule stored with a phone.
enum Rule : int
{
    Normal = 0,
    NumberAlone = 1,
    LocalAsLongDistance = 2
};

// All comparisons are exact: zones "01" and "01 " are different zones.
CallKind callKind(const QString& zone, const CCountry& destination, const CCountry& caller,
                  const CallerLocation& location, int rule);

// Expands the codes &L, &Z, &S and &N (either case) of a rule; anything else is copied.
QString expandRule(const QString& rule, const QString& number, const QString& zone,
                   const QString& exitPrefix);

// A country that is not in the table (ID 0 included) composes as a country with empty strings.
QString ComposeNumber(const QString& number, const QString& zone, qint32 countryId, int rule,
                      const CountryTable& countries, const CallerLocation& location);

// The same with the caller's location read afresh from the "Settings" section.
QString ComposeNumber(const QString& number, const QString& zone, qint32 countryId, int rule,
                      const CountryTable& countries, const SettingsStore& store);

} // namespace NumberComposer
