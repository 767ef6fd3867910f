#include "telephony/TelLink.h"

#include "telephony/CountryTable.h"
#include "telephony/NumberComposer.h"

#include <QUrl>

namespace {

constexpr int kMaxLinkLength = 512;

bool isVisualSeparator(QChar c)
{
    return c == u' ' || c == u'-' || c == u'.' || c == u'(' || c == u')';
}

bool isAsciiDigit(QChar c)
{
    return c.isDigit() && c.unicode() < 128;
}

// The digits and dialing codes of the link, separators dropped, "p" as a pause and "w" as a wait
// for the carrier, as the dialing devices write them.
TelLink::Error dialString(const QString& text, QString& out)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (isAsciiDigit(c))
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

// Digits with the visual separators RFC 3966 allows between them, and nothing else.
bool digitsOnly(const QString& text, QString& out)
{
    out.clear();
    for (const QChar c : text) {
        if (isAsciiDigit(c))
            out += c;
        else if (!isVisualSeparator(c))
            return false;
    }
    return !out.isEmpty() && out.size() <= TelLink::MaxDigits;
}

bool isParameterName(const QString& name)
{
    if (name.isEmpty())
        return false;
    for (const QChar c : name) {
        if (!((c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'-'))
            return false;
    }
    return true;
}

bool isPlainValue(const QString& value)
{
    for (const QChar c : value) {
        if (c.unicode() < 0x21 || c.unicode() == 0x7f || c == u'"' || c == u'\'' || c == u'`' || c == u'\\')
            return false;
    }
    return true;
}

bool isDomainName(const QString& value)
{
    if (value.isEmpty())
        return false;
    for (const QChar c : value) {
        if (!((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || isAsciiDigit(c) || c == u'-' || c == u'.'))
            return false;
    }
    return true;
}

QString decoded(const QString& text)
{
    return QUrl::fromPercentEncoding(text.toUtf8());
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
    if (body.size() > kMaxLinkLength) {
        link.error = Error::TooLong;
        return link;
    }
    // The parameters (RFC 3966: ";ext=12", ";phone-context=+33", ";isub=…") are split off
    // before decoding, so that an encoded ";" stays in the number, where it is refused.
    // Browsers hand over "%20" for the spaces people type.
    const QStringList parts = body.split(u';');
    QString dial;
    link.error = dialString(decoded(parts.first()), dial);
    if (link.error != Error::None)
        return link;
    QString context; // the country code of a local number, from a global phone-context
    for (qsizetype i = 1; i < parts.size(); ++i) {
        const qsizetype equals = parts[i].indexOf(u'=');
        const QString name = decoded(parts[i].left(equals)).toLower();
        const QString value = equals < 0 ? QString() : decoded(parts[i].mid(equals + 1));
        bool ok = isParameterName(name) && isPlainValue(value);
        if (ok && name == u"ext") {
            ok = link.extension.isEmpty() && digitsOnly(value, link.extension);
        } else if (ok && name == u"phone-context") {
            if (value.startsWith(u'+'))
                ok = context.isEmpty() && digitsOnly(value.mid(1), context);
            else
                ok = isDomainName(value); // a domain says nothing a dialing device can use
        }
        if (!ok) {
            link.extension.clear();
            link.error = Error::ForbiddenCharacter;
            return link;
        }
    }

    bool international = dial.startsWith(u'+');
    if (international)
        dial.remove(0, 1);
    bool hasDigit = false;
    for (const QChar c : std::as_const(dial))
        hasDigit = hasDigit || c.isDigit();
    if (!hasDigit) {
        link.error = Error::Empty;
        return link;
    }
    if (!international && !context.isEmpty()) {
        // A local number in a country's context is that country's national number: without the
        // trunk prefix, it is the international form.
        const int index = NumberComposer::countryByIntlCode(countries, context, callerCountryId);
        if (index >= 0 && NumberComposer::dropsTrunkPrefix(countries.countries.at(index)) && dial.startsWith(u'0'))
            dial.remove(0, 1);
        dial.prepend(context);
        international = true;
    }

    const int index = international ? NumberComposer::countryByIntlCode(countries, dial, callerCountryId) : -1;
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
    if (NumberComposer::dropsTrunkPrefix(country))
        link.zone = QStringLiteral("0");
    link.rule = NumberComposer::Normal;
    return link;
}
