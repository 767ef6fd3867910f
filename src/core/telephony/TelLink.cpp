#include "telephony/TelLink.h"

#include "telephony/CountryTable.h"
#include "telephony/NumberComposer.h"

#include <QUrl>

namespace {

bool isVisualSeparator(QChar c)
{
    return c == u' ' || c == u'-' || c == u'.' || c == u'(' || c == u')';
}

// The digits and dialing codes of the link, separators dropped, "p" as a pause and "w" as a wait
// for the carrier, as the dialing devices write them.
TelLink::Error dialString(const QString& text, QString& out)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isDigit() && c.unicode() < 128)
            out += c;
        else if (c == u'+' && out.isEmpty())
            out += c;
        else if (c == u'*' || c == u'#' || c == u',')
            out += c;
        else if (c == u'p' || c == u'P')
            out += u',';
        else if (c == u'w' || c == u'W')
            out += u'~';
        else if (!isVisualSeparator(c))
            return TelLink::Error::ForbiddenCharacter;
        if (out.size() > TelLink::MaxDigits)
            return TelLink::Error::TooLong;
    }
    return TelLink::Error::None;
}

int findByIntlCode(const CountryTable& table, const QString& digits, qint32 callerCountryId)
{
    int best = -1;
    qsizetype bestLength = 0;
    for (int i = 0; i < table.countries.size(); ++i) {
        const CCountry& country = table.countries.at(i);
        const QString& code = country.IntlCode;
        if (code.isEmpty() || !digits.startsWith(code) || code.size() < bestLength)
            continue;
        const bool longer = code.size() > bestLength;
        if (longer || country.ID == callerCountryId) {
            best = i;
            bestLength = code.size();
        }
    }
    return best;
}

} // namespace

bool TelLink::looksLikeTelLink(const QString& argument)
{
    return argument.startsWith(u"tel:", Qt::CaseInsensitive);
}

TelLink TelLink::parse(const QString& uri, const CountryTable& countries, qint32 callerCountryId)
{
    TelLink link;
    if (!looksLikeTelLink(uri)) {
        link.error = Error::NotATelLink;
        return link;
    }
    QString body = uri.mid(4);
    if (body.startsWith(u"//"))
        body = body.mid(2);
    // Browsers hand over "%20" for the spaces people type; decoding first means an encoded
    // ";" or quote meets the same refusal as a plain one.
    body = QUrl::fromPercentEncoding(body.toUtf8());
    if (body.size() > 4 * MaxDigits) {
        link.error = Error::TooLong;
        return link;
    }
    QString dial;
    link.error = dialString(body, dial);
    if (link.error != Error::None)
        return link;
    const bool international = dial.startsWith(u'+');
    if (international)
        dial.remove(0, 1);
    bool hasDigit = false;
    for (const QChar c : std::as_const(dial))
        hasDigit = hasDigit || c.isDigit();
    if (!hasDigit) {
        link.error = Error::Empty;
        return link;
    }

    const int index = international ? findByIntlCode(countries, dial, callerCountryId) : -1;
    if (index < 0) {
        // A national number, or one whose country the table does not know: dialled as written.
        link.number = international ? u'+' + dial : dial;
        link.rule = NumberComposer::NumberAlone;
        return link;
    }
    const CCountry& country = countries.countries.at(index);
    link.countryId = country.ID;
    link.number = dial.mid(country.IntlCode.size());
    // Where the international rule drops the zone's first character, that character is the
    // trunk prefix dialled inside the country: giving it back as the zone makes the local and
    // long-distance rules compose the national form.
    if (country.RuleInternational.contains(u"&N&Z", Qt::CaseInsensitive))
        link.zone = QStringLiteral("0");
    link.rule = NumberComposer::Normal;
    return link;
}
