/*
 * Writes contacts as vCard 3.0 or 4.0, one property after another into a single byte buffer. Text
 * values are escaped first, and the finished line is then folded to the length limit, so folding
 * sees the bytes that really go out. The options decide which properties appear; the version
 * decides how binary data, telephone numbers and address labels are expressed. The type of an
 * address or a phone serves as an index into small tables of property names.
 */
#include "interchange/Vcard30Writer.h"

#include "data/CAbonne.h"
#include "interchange/Base64Text.h"
#include "interchange/PostalAddress.h"
#include "interchange/VcardCommon.h"

#include <QUrl>
#include <QUuid>

namespace {

// Collects the card's bytes. Values that are plain text go through text() or structured(), which
// escape them; line() takes a value that is already in its final form.
class CardOut
{
public:
    // The value is written as given: data URIs and tel URIs come this way because a backslash
    // before their punctuation would change them. Folding covers name and value together, since
    // the limit applies to the whole line.
    void line(QByteArrayView nameAndParams, const QByteArray& value)
    {
        QByteArray logical;
        logical.reserve(nameAndParams.size() + 1 + value.size());
        logical += nameAndParams;
        logical += ':';
        logical += value;
        bytes += Vcard30Writer::fold(logical);
    }
    void text(QByteArrayView nameAndParams, const QString& value) { line(nameAndParams, Vcard30Writer::escape(value)); }
    // A structured value: its parts escaped one by one, joined by ';'.
    void structured(QByteArrayView nameAndParams, const QStringList& parts)
    {
        // The separating semicolons are added after each part is escaped, so a semicolon inside a
        // part stays distinct from them.
        QByteArray value;
        for (qsizetype i = 0; i < parts.size(); ++i) {
            if (i > 0)
                value += ';';
            value += Vcard30Writer::escape(parts[i]);
        }
        line(nameAndParams, value);
    }

    QByteArray bytes;
};

} // namespace

Vcard30Writer::Vcard30Writer(const VcardExportOptions& options, CountryLookup countries, Version version)
    : m_options(options)
    , m_countries(std::move(countries))
    , m_version(version)
{
}

// Builds the URI that vCard 4.0 telephone lines carry: "+33 1/23" becomes "tel:+33-1-23". Digits
// outside ASCII are percent-encoded like other unlisted characters, because isDigit alone would
// accept them.
QByteArray Vcard30Writer::telUri(const QString& number)
{
    QByteArray out = "tel:";
    const QString trimmed = number.trimmed();
    for (const QChar c : trimmed) {
        if (c == u' ' || c == u'/')
            out += '-';
        else if (c.isDigit() && c.unicode() < 0x80)
            out += char(c.unicode());
        else if (c == u'+' || c == u'-' || c == u'.' || c == u'(' || c == u')' || c == u'*' || c == u'#')
            out += char(c.unicode());
        else
            out += QUrl::toPercentEncoding(QString(c));
    }
    return out;
}

// All addresses, phones, e-mails and links with the textual fields, but no picture, sound, keys or
// ICQ number. With these options card() never reports a failed photo.
VcardExportOptions Vcard30Writer::fullOptions()
{
    VcardExportOptions options;
    options.nameFormat = VcardExportOptions::FirstLast;
    options.emails = VcardExportOptions::AllEmailsFirstPreferred;
    options.urls = VcardExportOptions::AllUrls;
    options.addresses = VcardExportOptions::AllItems;
    options.phones = VcardExportOptions::AllItems;
    options.onlyWithEmail = false;
    options.profession = true;
    options.companyService = true;
    options.birthday = true;
    options.notes = true;
    options.photo = false;
    options.voice = false;
    options.pgpKeys = false;
    options.mozillaHtml = true;
    options.icq = false;
    return options;
}

QString Vcard30Writer::newUid()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

QByteArray Vcard30Writer::escape(const QString& text)
{
    // Working on bytes is enough: in UTF-8 the characters escaped here never occur inside a longer
    // sequence.
    const QByteArray utf8 = text.toUtf8();
    QByteArray out;
    out.reserve(utf8.size() + 8);
    for (qsizetype i = 0; i < utf8.size(); ++i) {
        const char c = utf8[i];
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case ',':
            out += "\\,";
            break;
        case ';':
            out += "\\;";
            break;
        case '\r':
            // CR LF, a lone CR and a lone LF are all one line break.
            out += "\\n";
            if (i + 1 < utf8.size() && utf8[i + 1] == '\n')
                ++i;
            break;
        case '\n':
            out += "\\n";
            break;
        default:
            out += c;
        }
    }
    return out;
}

// Splits a logical line so that no physical line exceeds 75 bytes, line break not counted. A line
// of 160 ASCII bytes gives pieces of 75, 74 and 11; one of exactly 75 stays whole.
QByteArray Vcard30Writer::fold(QByteArrayView line)
{
    QByteArray out;
    out.reserve(line.size() + line.size() / 70 * 3 + 2);
    qsizetype start = 0;
    qsizetype limit = 75;
    while (line.size() - start > limit) {
        // More than limit bytes remain, so reading line[end] stays in range. Stepping back stops
        // one byte after start, which guarantees progress even on bytes that are not UTF-8.
        qsizetype end = start + limit;
        // A continuation byte (10xxxxxx) belongs to the character before it.
        while (end > start + 1 && (quint8(line[end]) & 0xC0) == 0x80)
            --end;
        out += line.sliced(start, end - start);
        out += "\r\n ";
        start = end;
        limit = 74; // the leading space counts
    }
    out += line.sliced(start);
    out += "\r\n";
    return out;
}

// Writes one complete card. The flag, when given, is cleared first, so it speaks for this card
// alone; a photo that cannot be converted sets it and is left out while the rest is still written.
QByteArray Vcard30Writer::card(const CAbonne& c, const QString& uid, bool* photoFailed,
                               const QList<QByteArray>& extraLines) const
{
    if (photoFailed)
        *photoFailed = false;
    CardOut out;
    const bool v4 = m_version == Version::V40;
    out.bytes += v4 ? "BEGIN:VCARD\r\nVERSION:4.0\r\n" : "BEGIN:VCARD\r\nVERSION:3.0\r\n";
    out.bytes += "PRODID:-//Nordalune Software System//Zorvik//FR\r\n";
    // An empty uid gets a fresh random one on each call, so a caller that must recognise the card
    // later has to pass its own. Only a generated one takes the urn:uuid form; a given one is kept
    // in both versions.
    if (v4 && uid.isEmpty())
        out.line("UID", "urn:uuid:" + newUid().toLatin1());
    else
        out.text("UID", uid.isEmpty() ? newUid() : uid);

    out.text("FN", VcardCommon::formattedName(c, m_options.nameFormat));
    // N has five fixed positions: the empty third one, for additional names, keeps the civility in
    // the fourth, the prefixes.
    out.structured("N", {c.name, c.firstName, QString(), c.civility, QString()});

    if (m_options.profession && !c.profession.isEmpty())
        out.text("TITLE", c.profession);
    if (m_options.companyService && (!c.company.isEmpty() || !c.service.isEmpty())) {
        // Without a service no empty second part is written; a service without a company gives
        // "ORG:;Service", which keeps it in second place.
        if (c.service.isEmpty())
            out.structured("ORG", {c.company});
        else
            out.structured("ORG", {c.company, c.service});
    }

    // Zero means no birthday, or one the options leave out. The parts are padded with zeros, as in
    // 1970-03-05.
    if (const DateNumber date = m_options.birthday ? VcardCommon::birthday(c) : 0; date != 0) {
        out.line("BDAY", QStringLiteral("%1-%2-%3")
                             .arg(Dates::year(date), 4, 10, QLatin1Char('0'))
                             .arg(Dates::month(date), 2, 10, QLatin1Char('0'))
                             .arg(Dates::day(date), 2, 10, QLatin1Char('0'))
                             .toLatin1());
    }

    if (m_options.notes && !c.notes.isEmpty())
        out.text("NOTE", c.notes);

    if (m_options.photo && !c.photo.isEmpty()) {
        const char* type = nullptr;
        const QByteArray bytes = VcardCommon::photoBytes(c, m_options.photoFormat, &type);
        if (bytes.isEmpty()) {
            if (photoFailed)
                *photoFailed = true;
        } else if (v4) {
            static constexpr struct { const char* type; const char* media; } Media[] = {
                {"BMP", "image/bmp"}, {"GIF", "image/gif"}, {"JPEG", "image/jpeg"}, {"TIFF", "image/tiff"}};
            // An image type that is not in the table still goes out, under the generic binary
            // type.
            QByteArray media = "application/octet-stream";
            for (const auto& m : Media) {
                if (qstrcmp(m.type, type) == 0)
                    media = m.media;
            }
            out.line("PHOTO", "data:" + media + ";base64," + Base64Text::encode(bytes));
        } else {
            out.line(QByteArray("PHOTO;ENCODING=b;TYPE=") + type, Base64Text::encode(bytes));
        }
    }

    if (m_options.voice && !c.voice.isEmpty()) {
        if (v4)
            out.line("SOUND", "data:audio/wav;base64," + Base64Text::encode(c.voice));
        else
            out.line("SOUND;ENCODING=b;TYPE=WAVE", Base64Text::encode(c.voice));
    }

    if (m_options.pgpKeys) {
        for (const CSecurite& key : c.keys) {
            if (VcardCommon::isPgpPublicKey(key.secret))
                out.text("KEY;TYPE=PGP", key.secret);
        }
    }

    if (m_options.mozillaHtml)
        out.line("X-MOZILLA-HTML", VcardCommon::wantsHtml(c) ? "TRUE" : "FALSE");

    // When only the first e-mail is exported it carries no preference mark; in the other modes the
    // first of the list does.
    const bool preferFirst = m_options.emails != VcardExportOptions::FirstEmail;
    const QList<const CAdresse*> emails = VcardCommon::emails(c, m_options.emails);
    for (qsizetype i = 0; i < emails.size(); ++i)
        if (v4)
            out.text(preferFirst && i == 0 ? "EMAIL;PREF=1" : "EMAIL", emails[i]->text);
        else
            out.text(preferFirst && i == 0 ? "EMAIL;TYPE=INTERNET,PREF" : "EMAIL;TYPE=INTERNET", emails[i]->text);

    for (const CAdresse* address : VcardCommon::urls(c, m_options.urls))
        out.text("URL", address->text);

    {
        // The address type is the index into this table and into Types below, so a new postal type
        // needs an entry in both.
        static constexpr const char* Prefixes[] = {"ADR;TYPE=POSTAL", "ADR;TYPE=HOME", "ADR;TYPE=WORK"};
        for (const CAdresse* address : VcardCommon::postalAddresses(c, m_options.addresses)) {
            // The street lines, the code and the town read from the text as the country writes
            // them, the country in its own part.
            const AdrParts parts = PostalAddress::fromAddress(*address, m_countries);
            if (!v4) {
                out.structured(Prefixes[address->type], parts.list());
                continue;
            }
            // The label is the address as it prints: its lines, then the country.
            QString label = PostalAddress::toLines(parts, address->countryId);
            if (!parts.country.isEmpty())
                label += QLatin1String("\r\n") + parts.country;
            static constexpr const char* Types[] = {"ADR", "ADR;TYPE=home", "ADR;TYPE=work"};
            QByteArray name = Types[address->type];
            name += ";LABEL=\"";
            // The label stands inside a quoted parameter, where commas and semicolons need no
            // backslash, so those are taken out again. A double quote would end the parameter
            // early and becomes an apostrophe; line breaks stay as \n.
            name += Vcard30Writer::escape(label).replace("\\,", ",").replace("\\;", ";").replace('"', '\'');
            name += '"';
            out.structured(name, parts.list());
        }
    }

    {
        // Both tables are indexed by the phone type and must keep the same order.
        static constexpr const char* Prefixes[] = {"TEL;TYPE=VOICE", "TEL;TYPE=HOME",  "TEL;TYPE=WORK",
                                                   "TEL;TYPE=CELL",  "TEL;TYPE=PAGER", "TEL;TYPE=FAX",
                                                   "TEL;TYPE=MSG",   "TEL;TYPE=MODEM,BBS"};
        static constexpr const char* Types40[] = {"voice", "home,voice", "work,voice", "cell,voice",
                                                  "pager",  "fax",        "voice,x-msg", "x-modem,x-bbs"};
        for (const CTelephone* phone : VcardCommon::phones(c, m_options.phones)) {
            // The 4.0 types are quoted because the comma between them belongs to one parameter
            // value.
            if (v4)
                out.line(QByteArray("TEL;VALUE=uri;TYPE=\"") + Types40[phone->type] + '"', telUri(phone->number));
            else
                out.text(Prefixes[phone->type], phone->number);
        }
    }

    if (const CTelephone* phone = m_options.icq ? VcardCommon::icqPhone(c) : nullptr) {
        // The name the program's reader knows (and the 2.1 export writes).
        out.text("ICQ", phone->number);
    }

    // Extra lines must arrive complete and escaped, without a line break at the end: folding adds
    // it.
    for (const QByteArray& extra : extraLines)
        out.bytes += fold(extra);

    out.bytes += "END:VCARD\r\n";
    return out.bytes;
}

// Uids are matched to contacts by position; the list may be shorter, and the contacts beyond it
// get new ones.
QByteArray Vcard30Writer::cards(const QList<CAbonne>& contacts, const QStringList& uids) const
{
    QByteArray out;
    for (qsizetype i = 0; i < contacts.size(); ++i)
        out += card(contacts[i], i < uids.size() ? uids[i] : QString());
    return out;
}
