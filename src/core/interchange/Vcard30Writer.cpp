#include "interchange/Vcard30Writer.h"

#include "data/CAbonne.h"
#include "interchange/Base64Text.h"

#include <QUuid>

namespace {

// The picture object may lack its in-memory codecs in some builds; the card then goes without it.
template <typename Image>
bool savePhoto(const Image& image, QByteArray& bytes, int format, int option)
{
    if constexpr (requires { image.SaveToMemory(bytes, format, option); })
        return static_cast<bool>(image.SaveToMemory(bytes, format, option));
    else
        return false;
}

QString joinNonEmpty(std::initializer_list<QString> parts)
{
    QString out;
    for (const QString& part : parts) {
        if (part.isEmpty())
            continue;
        if (!out.isEmpty())
            out += u' ';
        out += part;
    }
    return out;
}

bool isPgpPublicKey(const QString& text)
{
    return text.contains(QLatin1String("-----BEGIN PGP PUBLIC KEY BLOCK-----"))
        && !text.contains(QLatin1String("-----BEGIN PGP PRIVATE KEY BLOCK-----"));
}

// Items chosen by "first found", "first of each type" or "all", as the 2.1 export chooses them.
template <typename Item, typename Accept>
QList<const Item*> chooseItems(const QList<Item>& items, int choice, Accept accept)
{
    QList<const Item*> chosen;
    quint32 typesSeen = 0;
    for (const Item& item : items) {
        if (!accept(item))
            continue;
        if (choice == VcardExportOptions::FirstItem) {
            chosen.append(&item);
            break;
        }
        if (choice == VcardExportOptions::FirstOfEachType) {
            const quint32 bit = item.type < 32 ? quint32(1) << item.type : 0;
            if (typesSeen & bit)
                continue;
            typesSeen |= bit;
        }
        chosen.append(&item);
    }
    return chosen;
}

class CardOut
{
public:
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

Vcard30Writer::Vcard30Writer(const VcardExportOptions& options, CountryLookup countries)
    : m_options(options)
    , m_countries(std::move(countries))
{
}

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

QByteArray Vcard30Writer::fold(QByteArrayView line)
{
    QByteArray out;
    out.reserve(line.size() + line.size() / 70 * 3 + 2);
    qsizetype start = 0;
    qsizetype limit = 75;
    while (line.size() - start > limit) {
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

QByteArray Vcard30Writer::card(const CAbonne& c, const QString& uid, bool* photoFailed,
                               const QList<QByteArray>& extraLines) const
{
    if (photoFailed)
        *photoFailed = false;
    bool html = false;
    for (const CAdresse& address : c.addresses) {
        if (address.type == CAdresse::Email) {
            html = address.htmlFlag != 0;
            break;
        }
    }

    CardOut out;
    out.bytes += "BEGIN:VCARD\r\nVERSION:3.0\r\nPRODID:-//Nordalune Software System//Zorvik//FR\r\n";
    out.text("UID", uid.isEmpty() ? newUid() : uid);

    QString formatted;
    switch (m_options.nameFormat) {
    case VcardExportOptions::LastFirst:
        formatted = joinNonEmpty({c.name, c.firstName});
        break;
    case VcardExportOptions::CivFirstLast:
        formatted = joinNonEmpty({c.civility, c.firstName, c.name});
        break;
    case VcardExportOptions::CivLastFirst:
        formatted = joinNonEmpty({c.civility, c.name, c.firstName});
        break;
    default:
        formatted = joinNonEmpty({c.firstName, c.name});
        break;
    }
    out.text("FN", formatted);
    out.structured("N", {c.name, c.firstName, QString(), c.civility, QString()});

    if (m_options.profession && !c.profession.isEmpty())
        out.text("TITLE", c.profession);
    if (m_options.companyService && (!c.company.isEmpty() || !c.service.isEmpty())) {
        if (c.service.isEmpty())
            out.structured("ORG", {c.company});
        else
            out.structured("ORG", {c.company, c.service});
    }

    if (m_options.birthday) {
        for (const CDateNaissance& date : c.dates) {
            if (date.type != CDateNaissance::Birth)
                continue;
            if (date.date != 0) {
                out.line("BDAY", QStringLiteral("%1-%2-%3")
                                     .arg(Dates::year(date.date), 4, 10, QLatin1Char('0'))
                                     .arg(Dates::month(date.date), 2, 10, QLatin1Char('0'))
                                     .arg(Dates::day(date.date), 2, 10, QLatin1Char('0'))
                                     .toLatin1());
            }
            break;
        }
    }

    if (m_options.notes && !c.notes.isEmpty())
        out.text("NOTE", c.notes);

    if (m_options.photo && !c.photo.isEmpty()) {
        static constexpr struct { int format; int option; const char* type; } Formats[] = {
            {0, 0, "BMP"}, {4, 0, "GIF"}, {5, 80, "JPEG"}, {6, 0, "TIFF"}, {6, 1, "TIFF"}, {6, 2, "TIFF"}, {6, 3, "TIFF"},
        };
        const auto& f = Formats[m_options.photoFormat >= 0 && m_options.photoFormat <= 6 ? m_options.photoFormat : 0];
        QByteArray bytes;
        if (savePhoto(c.photo, bytes, f.format, f.option) && !bytes.isEmpty())
            out.line(QByteArray("PHOTO;ENCODING=b;TYPE=") + f.type, Base64Text::encode(bytes));
        else if (photoFailed)
            *photoFailed = true;
    }

    if (m_options.voice && !c.voice.isEmpty())
        out.line("SOUND;ENCODING=b;TYPE=WAVE", Base64Text::encode(c.voice));

    if (m_options.pgpKeys) {
        for (const CSecurite& key : c.keys) {
            if (isPgpPublicKey(key.secret))
                out.text("KEY;TYPE=PGP", key.secret);
        }
    }

    if (m_options.mozillaHtml)
        out.line("X-MOZILLA-HTML", html ? "TRUE" : "FALSE");

    if (m_options.emails != VcardExportOptions::NoEmail) {
        bool first = true;
        for (const CAdresse& address : c.addresses) {
            if (address.type != CAdresse::Email)
                continue;
            if (m_options.emails == VcardExportOptions::FirstEmail) {
                out.text("EMAIL;TYPE=INTERNET", address.text);
                break;
            }
            out.text(first ? "EMAIL;TYPE=INTERNET,PREF" : "EMAIL;TYPE=INTERNET", address.text);
            first = false;
        }
    }

    if (m_options.urls != VcardExportOptions::NoUrl) {
        for (const CAdresse& address : c.addresses) {
            if (address.type != CAdresse::Web)
                continue;
            out.text("URL", address.text);
            if (m_options.urls == VcardExportOptions::FirstUrl)
                break;
        }
    }

    if (m_options.addresses != VcardExportOptions::NoItem) {
        static constexpr const char* Prefixes[] = {"ADR;TYPE=POSTAL", "ADR;TYPE=HOME", "ADR;TYPE=WORK"};
        const auto postal = chooseItems(c.addresses, m_options.addresses, [](const CAdresse& a) { return a.isPostal(); });
        for (const CAdresse* address : postal) {
            // Post-office box and extended address stay empty; each line of the text is one part,
            // the country the last, as the 2.1 export lays them out.
            QStringList parts{QString(), QString()};
            QString text = address->text;
            text.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(u'\r', u'\n');
            parts += text.split(u'\n');
            parts += m_countries.name(address->countryId);
            out.structured(Prefixes[address->type], parts);
        }
    }

    if (m_options.phones != VcardExportOptions::NoItem) {
        static constexpr const char* Prefixes[] = {"TEL;TYPE=VOICE", "TEL;TYPE=HOME",  "TEL;TYPE=WORK",
                                                   "TEL;TYPE=CELL",  "TEL;TYPE=PAGER", "TEL;TYPE=FAX",
                                                   "TEL;TYPE=MSG",   "TEL;TYPE=MODEM,BBS"};
        const auto phones = chooseItems(c.phones, m_options.phones, [](const CTelephone& p) { return p.type <= 7; });
        for (const CTelephone* phone : phones)
            out.text(Prefixes[phone->type], phone->number);
    }

    if (m_options.icq) {
        for (const CTelephone& phone : c.phones) {
            if (phone.type == CTelephone::Command && phone.annotation.contains(QLatin1String("ICQ"), Qt::CaseInsensitive)) {
                // The name the program's reader knows (and the 2.1 export writes).
                out.text("ICQ", phone.number);
                break;
            }
        }
    }

    for (const QByteArray& extra : extraLines)
        out.bytes += fold(extra);

    out.bytes += "END:VCARD\r\n";
    return out.bytes;
}

QByteArray Vcard30Writer::cards(const QList<CAbonne>& contacts, const QStringList& uids) const
{
    QByteArray out;
    for (qsizetype i = 0; i < contacts.size(); ++i)
        out += card(contacts[i], i < uids.size() ? uids[i] : QString());
    return out;
}
