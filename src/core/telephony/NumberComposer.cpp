/*
 * Composes the text to dial by choosing a rule of the destination country and expanding its codes.
 * ComposeNumber() first looks for a number in international form and, if its code is known, calls
 * itself with the national part and the country found. Otherwise callKind() selects the rule, the
 * caller's matching prefix is put in front, and expandRule() fills in number, zone and exit
 * prefix.
 */
#include "telephony/NumberComposer.h"

#include "telephony/CCountry.h"
#include "telephony/CountryTable.h"

namespace NumberComposer {

namespace {

CCountry countryOrEmpty(const CountryTable& countries, qint32 id)
{
    const int index = countries.FindCountry(id);
    return index < 0 ? CCountry{} : countries.countries[index];
}

// A value without its first `skip` characters; nothing when it is not longer than that.
QString withoutLeading(const QString& value, int skip)
{
    return skip >= value.size() ? QString() : value.mid(skip);
}

} // namespace

CallKind callKind(const QString& zone, const CCountry& destination, const CCountry& caller,
                  const CallerLocation& location, int rule)
{
    CallKind kind;
    // Names are compared before codes, so two countries of the same name count as one even if
    // their codes differ. Countries sharing IntlCode but not IntlSubCode are long distance, not
    // international.
    if (destination.Name == caller.Name)
        kind = zone == location.zone ? CallKind::Local : CallKind::LongDistance;
    else if (destination.IntlCode != caller.IntlCode)
        kind = CallKind::International;
    else if (destination.IntlSubCode != caller.IntlSubCode)
        kind = CallKind::LongDistance;
    else
        kind = zone == location.zone ? CallKind::Local : CallKind::LongDistance;
    if (rule == LocalAsLongDistance && kind == CallKind::Local)
        kind = CallKind::LongDistance;
    return kind;
}

// Each &N adds one to the characters cut from the next inserted value, which then resets the
// count. With number "23456789", zone "01" and exit prefix "00", "&S33&N&Z&L" gives "00", "33",
// "1" and "23456789". Literal text in between leaves the count alone.
QString expandRule(const QString& rule, const QString& number, const QString& zone, const QString& exitPrefix)
{
    QString result;
    int skip = 0;
    for (qsizetype i = 0; i < rule.size(); ++i) {
        const QChar c = rule[i];
        // A lone "&" at the end has no code after it and is copied; reading on would pass the end
        // of the rule.
        if (c != u'&' || i + 1 == rule.size()) {
            result += c;
            continue;
        }
        const QChar code = rule[++i];
        switch (code.toUpper().unicode()) {
        case u'L':
            result += withoutLeading(number, skip);
            skip = 0;
            break;
        case u'Z':
            result += withoutLeading(zone, skip);
            skip = 0;
            break;
        case u'S':
            result += withoutLeading(exitPrefix, skip);
            skip = 0;
            break;
        case u'N':
            ++skip;
            break;
        default:
            result += c;
            result += code;
            break;
        }
    }
    return result;
}

bool internationalDigits(const QString& number, QString& digits)
{
    QString text = number.trimmed();
    if (!text.startsWith(u'+'))
        return false;
    // Must come before the loop, which would drop the brackets but keep the zero: "+33 (0)6 51"
    // has to give "33651", not "330651".
    text.remove(QStringLiteral("(0)"));
    digits.clear();
    for (qsizetype i = 1; i < text.size(); ++i) {
        const QChar c = text[i];
        if ((c.isDigit() && c.unicode() < 128) || c == u',' || c == u'~' || c == u'*' || c == u'#')
            digits += c;
    }
    return true;
}

int countryByIntlCode(const CountryTable& countries, const QString& digits, qint32 callerCountryId)
{
    int best = -1;
    qsizetype bestLength = 0;
    for (int i = 0; i < countries.countries.size(); ++i) {
        const CCountry& country = countries.countries.at(i);
        const QString& code = country.IntlCode;
        if (code.isEmpty() || !digits.startsWith(code) || code.size() < bestLength)
            continue;
        // At equal length a later country replaces the current best only if it is the caller's
        // own; otherwise the first in table order stays. With codes "1" and "1242", the digits
        // "1242555" select the second.
        if (code.size() > bestLength || country.ID == callerCountryId) {
            best = i;
            bestLength = code.size();
        }
    }
    return best;
}

bool dropsTrunkPrefix(const CCountry& country)
{
    return country.RuleInternational.contains(u"&N&Z", Qt::CaseInsensitive);
}

QString ComposeNumber(const QString& number, const QString& zone, qint32 countryId, int rule,
                      const CountryTable& countries, const CallerLocation& location)
{
    // Tested before the international form, so such a number is returned exactly as entered, "+"
    // and spaces included.
    if (rule == NumberAlone)
        return number;
    QString digits;
    if (internationalDigits(number, digits)) {
        const int index = countryByIntlCode(countries, digits, location.countryId);
        if (index >= 0) {
            const CCountry& country = countries.countries.at(index);
            // The remaining digits hold no "+", so the call goes one level deep. The zone "0"
            // stands in for the trunk prefix: for "651082456", a rule "&Z&L" dials "0651082456",
            // while "&S33&N&Z&L" cuts the zero and dials "33651082456" after the exit prefix.
            return ComposeNumber(digits.mid(country.IntlCode.size()),
                                 dropsTrunkPrefix(country) ? QStringLiteral("0") : QString(), country.ID, rule,
                                 countries, location);
        }
        // A code the table does not know: dialled abroad from wherever the caller is.
        return location.prefixInternational + countryOrEmpty(countries, location.countryId).ExitPrefix + digits;
    }
    const CCountry destination = countryOrEmpty(countries, countryId);
    const CCountry caller = countryOrEmpty(countries, location.countryId);
    QString pattern;
    switch (callKind(zone, destination, caller, location, rule)) {
    case CallKind::Local:
        pattern = location.prefixLocal + destination.RuleLocal;
        break;
    case CallKind::LongDistance:
        pattern = location.prefixLongDistance + destination.RuleLongDistance;
        break;
    case CallKind::International:
        pattern = location.prefixInternational + destination.RuleInternational;
        break;
    }
    // The caller's prefix is part of the pattern, so codes written in it are expanded too.
    return expandRule(pattern, number, zone, caller.ExitPrefix);
}

QString ComposeNumber(const QString& number, const QString& zone, qint32 countryId, int rule,
                      const CountryTable& countries, const SettingsStore& store)
{
    return ComposeNumber(number, zone, countryId, rule, countries, CallerLocation::current(store));
}

} // namespace NumberComposer
