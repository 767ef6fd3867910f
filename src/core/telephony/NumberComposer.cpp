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

QString expandRule(const QString& rule, const QString& number, const QString& zone, const QString& exitPrefix)
{
    QString result;
    int skip = 0;
    for (qsizetype i = 0; i < rule.size(); ++i) {
        const QChar c = rule[i];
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

QString ComposeNumber(const QString& number, const QString& zone, qint32 countryId, int rule,
                      const CountryTable& countries, const CallerLocation& location)
{
    if (rule == NumberAlone)
        return number;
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
    return expandRule(pattern, number, zone, caller.ExitPrefix);
}

QString ComposeNumber(const QString& number, const QString& zone, qint32 countryId, int rule,
                      const CountryTable& countries, const SettingsStore& store)
{
    return ComposeNumber(number, zone, countryId, rule, countries, CallerLocation::current(store));
}

} // namespace NumberComposer
