#include "duplicates/PhoneKey.h"

#include "data/CTelephone.h"
#include "telephony/CountryTable.h"
#include "telephony/NumberComposer.h"

namespace {

QString digitsOf(QStringView text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        if (c >= u'0' && c <= u'9')
            out += c;
    }
    return out;
}

bool allDigits(const QString& text)
{
    if (text.isEmpty())
        return false;
    for (const QChar c : text) {
        if (c < u'0' || c > u'9')
            return false;
    }
    return true;
}

} // namespace

PhoneKey::PhoneKey(const CountryTable& countries, qint32 homeCountryId)
    : m_countries(countries), m_homeCountryId(homeCountryId)
{
    const int home = countries.FindCountry(homeCountryId);
    if (home >= 0 && allDigits(countries.countries[home].ExitPrefix))
        m_exitPrefixes.append(countries.countries[home].ExitPrefix);
    // The exit prefix of most of the world, for numbers copied from elsewhere.
    if (!m_exitPrefixes.contains(QStringLiteral("00")))
        m_exitPrefixes.append(QStringLiteral("00"));
}

PhoneKey::Country PhoneKey::country(qint32 id) const
{
    const auto it = m_cache.constFind(id);
    if (it != m_cache.constEnd())
        return *it;
    Country c;
    const int index = id == 0 ? -1 : m_countries.FindCountry(id);
    if (index >= 0) {
        const QString& rule = m_countries.countries[index].RuleInternational;
        c.known = true;
        // A rule that does not start from the exit prefix cannot give an international form.
        if (rule.contains(QLatin1StringView("&S"), Qt::CaseInsensitive))
            c.ruleInternational = rule;
    }
    m_cache.insert(id, c);
    return c;
}

QString PhoneKey::national(qint32 countryId, const QString& zoneDigits, const QString& numberDigits) const
{
    const Country c = country(countryId);
    if (!c.known)
        return countryId == 0 ? u'~' + zoneDigits + numberDigits
                              : QStringLiteral("#%1:").arg(countryId) + zoneDigits + numberDigits;
    if (c.ruleInternational.isEmpty())
        return QStringLiteral("#%1:").arg(countryId) + zoneDigits + numberDigits;
    // Without a zone the number is the whole national number: it takes the zone's place, so
    // that the trunk digit the rule drops from the zone ("&N&Z") is dropped from it.
    const QString composed =
        zoneDigits.isEmpty()
            ? NumberComposer::expandRule(c.ruleInternational, QString(), numberDigits, QStringLiteral("+"))
            : NumberComposer::expandRule(c.ruleInternational, numberDigits, zoneDigits, QStringLiteral("+"));
    const qsizetype plus = composed.indexOf(u'+');
    return u'+' + digitsOf(QStringView(composed).mid(plus + 1));
}

QString PhoneKey::international(const CTelephone& phone) const
{
    if (phone.type == CTelephone::Command)
        return {};
    QString number = phone.number.trimmed();
    // "+44 (0)20 ..." shows the trunk digit that is not dialled from abroad.
    number.remove(QLatin1StringView("(0)"));
    const QString digits = digitsOf(number);
    if (digits.isEmpty())
        return {};
    if (number.startsWith(u'+'))
        return u'+' + digits;
    for (const QString& exit : m_exitPrefixes) {
        if (digits.size() > exit.size() + 1 && digits.startsWith(exit) && digits[exit.size()] != u'0')
            return u'+' + digits.mid(exit.size());
    }
    // "Ne pas utiliser zone et pays" dials the number alone: its zone is not part of it.
    const QString zone =
        phone.numberingRule == CTelephone::AsEntered ? QString() : digitsOf(phone.zone);
    const qint32 where = phone.countryId != 0 ? phone.countryId : m_homeCountryId;
    return national(where, zone, digits);
}

int PhoneKey::digitCount(const QString& key)
{
    int count = 0;
    for (const QChar c : QStringView(key).mid(key.indexOf(u':') + 1)) {
        if (c >= u'0' && c <= u'9')
            ++count;
    }
    return count;
}

QString PhoneKey::tail(const QString& key)
{
    const QString digits = digitsOf(key.mid(key.indexOf(u':') + 1));
    return digits.size() < TailDigits ? QString() : digits.right(TailDigits);
}
