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

// A number written in international form, "+" and the country code first ("+33 6 51 08 24 56",
// as phones and vCards write them): true with what follows the "+", separators and a "(0)"
// trunk mark dropped, dialing codes kept.
bool internationalDigits(const QString& number, QString& digits);
// The country whose code starts these digits, the longest code winning and the caller's own
// country among those sharing one (the USA and Canada share 1); -1 when none has it.
int countryByIntlCode(const CountryTable& countries, const QString& digits, qint32 callerCountryId);
// The country's international rule drops the zone's first character: that character is the
// trunk prefix dialled inside the country ("0" in France), which the international form leaves out.
bool dropsTrunkPrefix(const CCountry& country);

// A country that is not in the table (ID 0 included) composes as a country with empty strings.
// A number in international form is read through the table instead of the country and zone
// given: its code gives the country, the rest the national number.
QString ComposeNumber(const QString& number, const QString& zone, qint32 countryId, int rule,
                      const CountryTable& countries, const CallerLocation& location);

// The same with the caller's location read afresh from the "Settings" section.
QString ComposeNumber(const QString& number, const QString& zone, qint32 countryId, int rule,
                      const CountryTable& countries, const SettingsStore& store);

} // namespace NumberComposer
