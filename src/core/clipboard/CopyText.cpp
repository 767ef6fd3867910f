/*
 * Builds the plain text for copied contacts, addresses, phones and dates from the records and the
 * options. The functions for sub-items take the whole selection and return an empty string unless
 * it holds exactly one item. An e-mail address may come out as a URL wrapping a card, a form that
 * ClipText::cardFromText can turn back into a card.
 */
#include "clipboard/CopyText.h"

#include "app/DateText.h"
#include "app/SettingsStore.h"
#include "clipboard/ClipText.h"

namespace CopyText {

Options Options::fromSettings(const SettingsStore& settings)
{
    // The fallback numbers 1, 0, 0 repeat the initial values of the struct; change both together.
    Options o;
    o.emailWithAddbook = settings.setting(QStringLiteral("CopyEmailWithAddbook"), 1) != 0;
    o.addressWithFirstLine = settings.setting(QStringLiteral("CopyAddressWithFirstLine"), 0) != 0;
    o.addressWithCountry = settings.setting(QStringLiteral("CopyAddressWithCountry"), 0) != 0;
    return o;
}

QString contacts(const QList<CAbonne>& contacts)
{
    QString text;
    for (const CAbonne& c : contacts) {
        text += c.name;
        if (!c.firstName.isEmpty())
            text += u' ' + c.firstName;
        text += QStringLiteral("\r\n");
    }
    return text;
}

QString address(const CAbonne& contact, const CAdresse& address, const Options& options,
                const std::function<QString(qint32 countryId)>& countryName)
{
    // This form returns early, so the first line, the country and countryName play no part in it.
    if (address.type == CAdresse::Email && options.emailWithAddbook) {
        const QString fullName = contact.firstName.isEmpty() ? contact.name : contact.firstName + u' ' + contact.name;
        // The lines end in LF alone; ClipText::urlDecode puts the CR back. All values are filled
        // in one pass, so a '%' sequence in a name or address is not taken for a place to fill.
        const QString card = QStringLiteral("begin:vcard\nfn:%1\nemail;internet:%2\nx-mozilla-html:%3\nend:vcard\n")
                                 .arg(fullName, address.text,
                                      address.htmlFlag ? QStringLiteral("true") : QStringLiteral("false"));
        // The desktop's programs read URLs as UTF-8.
        return QStringLiteral("addbook:add?vcard=") + QString::fromLatin1(ClipText::urlEncode(card.toUtf8()));
    }
    QString text;
    if (options.addressWithFirstLine && !address.firstLine.isEmpty())
        text += address.firstLine + QStringLiteral("\r\n");
    text += address.text;
    // An empty std::function throws when called, hence the test; a caller that has no country
    // names may pass one. An unknown country with an empty name adds no blank line.
    if (options.addressWithCountry && countryName) {
        const QString country = countryName(address.countryId);
        if (!country.isEmpty())
            text += QStringLiteral("\r\n") + country;
    }
    return text;
}

QString phones(const QList<CTelephone>& selected)
{
    return selected.size() == 1 ? selected.first().number : QString();
}

QString addresses(const CAbonne& contact, const QList<CAdresse>& selected, const Options& options,
                  const std::function<QString(qint32 countryId)>& countryName)
{
    return selected.size() == 1 ? address(contact, selected.first(), options, countryName) : QString();
}

QString dates(const QList<CDateNaissance>& selected, const DateText& dateText)
{
    if (selected.size() != 1)
        return {};
    const CDateNaissance& d = selected.first();
    const QString text = dateText.textFromDate(d.date);
    return d.isDayAndMonthOnly() ? text.left(5) : text;
}

} // namespace CopyText
