#include "interchange/VcardReader.h"

#include "app/StringTable.h"
#include "data/CAbonne.h"
#include "data/ContactDocument.h"
#include "data/Limits.h"
#include "interchange/Base64Text.h"
#include "interchange/PostalAddress.h"
#include "interchange/TextCoding.h"
#include "text/Cp1252.h"
#include "text/WholeFile.h"

#include <QFile>
#include <QUrl>
#include <QHash>
#include <QVarLengthArray>

#include <algorithm>

namespace {

// The picture object gains its in-memory codecs separately; until then a card's photo is
// skipped, as a photo that cannot be read always was.
template <typename Image>
bool loadPhoto(Image& image, const QByteArray& bytes)
{
    if constexpr (requires { image.LoadFromMemory(QByteArrayView(bytes)); })
        return static_cast<bool>(image.LoadFromMemory(QByteArrayView(bytes)));
    else
        return false;
}

bool startsWithNoCase(QByteArrayView text, QByteArrayView word)
{
    return text.size() >= word.size() && text.first(word.size()).compare(word, Qt::CaseInsensitive) == 0;
}

// The colon that ends the name part; a quote left open takes no colon away.
qsizetype nameEnd(QByteArrayView line)
{
    const qsizetype colon = VcardReader::colonOutsideQuotes(line);
    return colon >= 0 ? colon : line.indexOf(':');
}

QByteArray quotedPrintableDecode(QByteArrayView text)
{
    QByteArray out;
    out.reserve(text.size());
    const auto hex = [](char c) -> int {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        return -1;
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c != '=') {
            out += c;
            continue;
        }
        // A soft line break: '=' at the end of a line, the line break removed.
        qsizetype j = i + 1;
        while (j < text.size() && (text[j] == ' ' || text[j] == '\t'))
            ++j;
        if (j < text.size() && (text[j] == '\r' || text[j] == '\n')) {
            if (text[j] == '\r' && j + 1 < text.size() && text[j + 1] == '\n')
                ++j;
            i = j;
            continue;
        }
        if (j >= text.size()) {
            i = j;
            continue;
        }
        if (i + 2 < text.size() && hex(text[i + 1]) >= 0 && hex(text[i + 2]) >= 0) {
            out += char(hex(text[i + 1]) * 16 + hex(text[i + 2]));
            i += 2;
            continue;
        }
        out += c;
    }
    return out;
}

// The character set a property names, in capitals; empty when it names none.
QByteArray charsetOf(const QByteArray& name)
{
    const qsizetype at = name.indexOf("CHARSET=");
    if (at < 0)
        return {};
    qsizetype end = at + 8;
    while (end < name.size() && name[end] != ';' && name[end] != ',')
        ++end;
    QByteArray charset = name.mid(at + 8, end - at - 8);
    charset.replace('"', QByteArray());
    return charset;
}

bool hasParameter(const QByteArray& name, QByteArrayView parameter)
{
    qsizetype from = 0;
    while (true) {
        const qsizetype at = name.indexOf(parameter, from);
        if (at < 0)
            return false;
        const qsizetype end = at + parameter.size();
        if (at > 0 && name[at - 1] == ';' && (end == name.size() || name[end] == ';'))
            return true;
        from = at + 1;
    }
}

// "\n", "\,", "\;" and "\\" of 3.0 and 4.0 values. A line break becomes CR LF, as the program
// keeps them. No escape makes the text longer, so the result is written into one buffer.
QString unescape(QStringView text)
{
    QString out(text.size(), Qt::Uninitialized);
    QChar* to = out.data();
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c != u'\\' || i + 1 >= text.size()) {
            *to++ = c;
            continue;
        }
        const QChar next = text[i + 1];
        if (next == u'n' || next == u'N') {
            *to++ = u'\r';
            *to++ = u'\n';
            ++i;
        } else if (next == u',' || next == u';' || next == u'\\' || next == u':') {
            *to++ = next;
            ++i;
        } else {
            *to++ = c;
        }
    }
    out.truncate(to - out.constData());
    return out;
}

// 2.1 knows no escapes, yet readers of every version take "\," for a comma and "\\" for a
// backslash, and so the export writes them; nothing else is changed.
QString unescape21(QStringView text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'\\' && i + 1 < text.size() && (text[i + 1] == u',' || text[i + 1] == u'\\'))
            ++i;
        out += text[i];
    }
    return out;
}

// A structured 3.0/4.0 value (N, ORG, ADR) brought to the 2.1 form the rules below read: parts
// separated by plain ';', escapes resolved, a ';' inside a part kept as ','.
QString structuredAs21(QStringView text)
{
    QString out;
    qsizetype start = 0;
    bool firstPart = true;
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i + 1 < text.size() && text[i] == u'\\') {
            ++i;
            continue;
        }
        if (i == text.size() || text[i] == u';') {
            if (!firstPart)
                out += u';';
            out += unescape(text.mid(start, i - start)).replace(u';', u',');
            firstPart = false;
            start = i + 1;
        }
    }
    return out;
}

// The pieces of a text between separators; used on values only, never to allocate by count.
QString partBetween(const QString& text, int index)
{
    qsizetype start = 0;
    for (int i = 0; i < index; ++i) {
        const qsizetype at = text.indexOf(u';', start);
        if (at < 0)
            return {};
        start = at + 1;
    }
    const qsizetype end = text.indexOf(u';', start);
    return text.mid(start, end < 0 ? -1 : end - start);
}

QString civilityFrom(const QString& restUpper)
{
    const auto containsAny = [&restUpper](std::initializer_list<const char*> markers) {
        for (const char* marker : markers) {
            if (restUpper.contains(QLatin1String(marker)))
                return true;
        }
        return false;
    };
    // ";MR" counts only where it does not start ";MRS".
    const auto containsMister = [&restUpper]() {
        for (qsizetype at = restUpper.indexOf(QLatin1String(";MR")); at >= 0;
             at = restUpper.indexOf(QLatin1String(";MR"), at + 1)) {
            if (at + 3 >= restUpper.size() || restUpper[at + 3] != u'S')
                return true;
        }
        return false;
    };
    QString civility;
    if (containsAny({";MME", ";MRS", ";MADAM", ";LADY"}))
        civility = StringTable::text(1038);
    if (containsAny({";MLLE", ";MISS", ";MADEMOISELLE"}))
        civility = StringTable::text(1039);
    if (containsAny({";M.", ";MISTER", ";SIR", ";MONSIEUR"}) || containsMister())
        civility = StringTable::text(1040);
    return civility;
}

// The items of one card are gathered here and copied into a list of their exact number at the
// end: growing the contact's lists item by item took two allocations for two addresses.
template <typename Item>
using Gathered = QVarLengthArray<Item, 4>;

template <typename Item>
void place(Gathered<Item>& items, Item&& item, bool preferred, int limit)
{
    // A contact holds at most so many items; a card with more keeps the first ones.
    if (items.size() >= limit)
        return;
    if (preferred)
        items.insert(items.begin(), std::move(item));
    else
        items.append(std::move(item));
}

template <typename Item>
void handOver(Gathered<Item>& items, QList<Item>& list)
{
    if (items.isEmpty())
        return;
    list.reserve(list.size() + items.size());
    for (Item& item : items)
        list.append(std::move(item));
}

// The property names the reader knows, as a name part must start with them.
bool isKnownName(const QByteArray& name)
{
    static constexpr const char* Words[] = {"FN", "N", "TITLE", "ORG", "BDAY", "NOTE", "KEY", "X-MOZILLA-HTML",
                                            "EMAIL", "URL", "PHOTO", "SOUND", "ADR", "TEL", "ICQ", "END", "VERSION"};
    for (const char* word : Words) {
        if (name.startsWith(word))
            return true;
    }
    return false;
}

} // namespace

// The cards of one file repeat short values (companies, titles, notes, numbers): each distinct
// value is decoded once, and the contacts share its text instead of holding one copy each.
class VcardReader::SharedTexts
{
public:
    // How the bytes were decoded is part of the key: the same bytes read otherwise give another text.
    const QString* find(char mode, QByteArrayView bytes)
    {
        if (bytes.isEmpty() || bytes.size() > MaxBytes) {
            m_key.resize(0); // nothing for keep() to file
            return nullptr;
        }
        // The key's room is reused from one lookup to the next.
        m_key.resize(bytes.size() + 1);
        m_key[0] = mode;
        std::copy(bytes.begin(), bytes.end(), m_key.begin() + 1);
        const auto found = m_texts.constFind(m_key);
        return found == m_texts.cend() ? nullptr : &*found;
    }
    // After find() failed for the same bytes.
    void keep(const QString& text)
    {
        if (m_key.isEmpty() || m_texts.size() >= MaxEntries)
            return;
        m_texts.insert(QByteArray(m_key.constData(), m_key.size()), text);
    }

private:
    static constexpr qsizetype MaxBytes = 48;
    static constexpr qsizetype MaxEntries = 8192;
    QHash<QByteArray, QString> m_texts;
    QByteArray m_key;
};

namespace {

class CardBuilder
{
public:
    CardBuilder(const VcardImportContext& context, bool fileIsUtf8, VcardReader::SharedTexts* shared)
        : m_context(context)
        , m_fileIsUtf8(fileIsUtf8)
        , m_shared(shared)
    {
    }

    int version = 21;

    void property(const QByteArray& name, const QByteArray& rawValue);
    CAbonne finish();

private:
    QString text(const QByteArray& name, const QByteArray& rawValue, bool structured) const;
    void addAddress(const QByteArray& name, const QString& value);
    void addPhone(const QByteArray& name, QString value);

    const VcardImportContext& m_context;
    bool m_fileIsUtf8;
    VcardReader::SharedTexts* m_shared;
    CAbonne m_contact;
    Gathered<CTelephone> m_phones;
    Gathered<CAdresse> m_addresses;
    Gathered<CSecurite> m_keys;
    QString m_formattedName;
    bool m_html = false;
};

QString CardBuilder::text(const QByteArray& name, const QByteArray& rawValue, bool structured) const
{
    QByteArray bytes = rawValue;
    bool decoded = false;
    if (name.contains("QUOTED-PRINTABLE")) {
        bytes = quotedPrintableDecode(bytes);
        decoded = true;
    } else if (hasParameter(name, "ENCODING=B") || hasParameter(name, "BASE64") || hasParameter(name, "ENCODING=BASE64")) {
        bytes = Base64Text::decode(bytes);
        decoded = true;
    }

    // Bytes taken as they stand from a file that is valid UTF-8 throughout are valid UTF-8
    // themselves: lines are joined at line breaks, which never fall inside a character.
    const auto validUtf8 = [&] { return (m_fileIsUtf8 && !decoded) || TextCoding::isValidUtf8(bytes); };
    const QByteArray charset = charsetOf(name);
    bool utf8;
    if (!charset.isEmpty())
        utf8 = (charset == "UTF-8" || charset == "UTF8") && validUtf8();
    else
        utf8 = (version >= 30 || m_fileIsUtf8) && validUtf8();
    const char mode = char((utf8 ? 1 : 0) | (version >= 30 ? 2 : 0) | (structured ? 4 : 0));
    const QString* known = m_shared && !decoded ? m_shared->find(mode, bytes) : nullptr;
    if (known)
        return *known;
    QString value = utf8 ? QString::fromUtf8(bytes) : Cp1252::decode(bytes);
    // Without a backslash there is nothing to resolve, and the parts of a structured value
    // hold no ';' of their own.
    if (version >= 30 && value.contains(u'\\'))
        value = structured ? structuredAs21(value) : unescape(value);
    else if (value.contains(u'\\'))
        value = unescape21(value);
    if (m_shared && !decoded)
        m_shared->keep(value);
    return value;
}

void CardBuilder::property(const QByteArray& fullName, const QByteArray& rawValue)
{
    // Quoted parameter values (a 4.0 ADR's LABEL) are text, not types: "DOMAINE" is no DOM.
    QByteArray name = fullName;
    for (qsizetype label = name.indexOf("LABEL=\""); label >= 0; label = name.indexOf("LABEL=\"", label + 1)) {
        const qsizetype open = label + 6;
        const qsizetype close = name.indexOf('"', open + 1);
        if (close < 0)
            break;
        name.remove(open + 1, close - open - 1);
    }
    if (!isKnownName(name)) {
        // Grouped properties ("item1.EMAIL") of address-book exports.
        const qsizetype semicolon = name.indexOf(';');
        const qsizetype dot = name.lastIndexOf('.', semicolon < 0 ? -1 : semicolon);
        if (dot < 0 || (semicolon >= 0 && dot > semicolon))
            return;
        name = name.mid(dot + 1);
        if (!isKnownName(name))
            return;
    }
    const qsizetype semicolon = name.indexOf(';');
    const QByteArrayView base = semicolon < 0 ? QByteArrayView(name) : QByteArrayView(name).first(semicolon);
    const bool preferred = name.contains("PREF");

    if (name.startsWith("FN")) {
        const QString value = text(name, rawValue, false);
        if (!value.isEmpty())
            m_formattedName = value;
    } else if (base == "N") {
        const QString value = text(name, rawValue, true);
        const qsizetype first = value.indexOf(u';');
        m_contact.name = first < 0 ? value : value.left(first);
        m_contact.firstName = partBetween(value, 1);
        const qsizetype second = first < 0 ? -1 : value.indexOf(u';', first + 1);
        if (second >= 0) {
            // Every civility marker holds a letter after its ';': parts left empty hold none.
            const QStringView rest = QStringView(value).sliced(second);
            const bool onlySeparators = std::all_of(rest.begin(), rest.end(), [](QChar c) { return c == u';'; });
            m_contact.civility = onlySeparators ? QString() : civilityFrom(rest.toString().toUpper());
        }
    } else if (name.startsWith("TITLE")) {
        m_contact.profession = text(name, rawValue, false);
    } else if (name.startsWith("ORG")) {
        const QString value = text(name, rawValue, true);
        const qsizetype first = value.indexOf(u';');
        m_contact.company = first < 0 ? value : value.left(first);
        m_contact.service = partBetween(value, 1);
    } else if (base == "BDAY") {
        const QString value = text(name, rawValue, false).trimmed();
        int year, month, day;
        if (!value.contains(u'-')) {
            year = value.left(4).toInt();
            month = value.mid(4, 2).toInt();
            day = value.mid(6, 2).toInt();
        } else {
            year = value.left(4).toInt();
            month = value.mid(5, 2).toInt();
            day = value.mid(8, 2).toInt();
        }
        // A birthday that is no real date (a year-less "--0412" of 4.0 cards) adds nothing: a
        // date of 0 is no date.
        CDateNaissance date;
        date.type = CDateNaissance::Birth;
        date.date = Dates::make(day, month, year);
        if (date.date != 0)
            m_contact.dates.append(date);
    } else if (name.startsWith("NOTE")) {
        m_contact.notes = text(name, rawValue, false);
    } else if (name.startsWith("KEY")) {
        if (!name.contains("PGP"))
            return;
        QString value = text(name, rawValue, false);
        qsizetype start = 0;
        while (start < value.size() && (value[start] == u'\r' || value[start] == u'\n'))
            ++start;
        CSecurite key;
        key.title = StringTable::text(1088);
        key.secret = value.mid(start);
        place(m_keys, std::move(key), false, Limits::MaxKeys);
    } else if (base == "X-MOZILLA-HTML") {
        // Plain ASCII, as the value always is, needs no text to be made for the test.
        const bool ascii = std::all_of(rawValue.cbegin(), rawValue.cend(), [](char c) { return quint8(c) < 0x80; });
        if (ascii && !name.contains("QUOTED-PRINTABLE") && !name.contains("BASE64") && !hasParameter(name, "ENCODING=B"))
            m_html = QByteArrayView(rawValue).contains("TRUE") || VcardReader::upperAscii(rawValue).contains("TRUE");
        else
            m_html = text(name, rawValue, false).toUpper().contains(QLatin1String("TRUE"));
    } else if (name.startsWith("EMAIL") || name.startsWith("URL")) {
        CAdresse address;
        address.type = name.startsWith("EMAIL") ? CAdresse::Email : CAdresse::Web;
        address.text = text(name, rawValue, false);
        if (address.type == CAdresse::Email && version >= 30 && address.text.startsWith(QLatin1String("mailto:"), Qt::CaseInsensitive))
            address.text = address.text.mid(7);
        place(m_addresses, std::move(address), preferred, Limits::MaxAddresses);
    } else if (name.startsWith("PHOTO")) {
        QByteArray data;
        if (name.contains("BASE64") || hasParameter(name, "ENCODING=B")) {
            data = Base64Text::decode(rawValue);
        } else if (startsWithNoCase(rawValue, "data:")) {
            // 4.0 carries the picture as a data URI: "data:image/jpeg;base64,...".
            const qsizetype comma = rawValue.indexOf(',');
            if (comma < 0 || !VcardReader::upperAscii(rawValue.left(comma)).contains(";BASE64"))
                return;
            data = Base64Text::decode(QByteArrayView(rawValue).sliced(comma + 1));
        } else {
            return;
        }
        CImage photo;
        // Reduced to a contact's photo size and counted against what the import may keep.
        if (!data.isEmpty() && loadPhoto(photo, data) && m_context.photoBudget->admit(photo))
            m_contact.photo = photo;
    } else if (name.startsWith("SOUND")) {
        if (!name.contains("WAV") || !(name.contains("BASE64") || hasParameter(name, "ENCODING=B")))
            return;
        const QByteArray voice = Base64Text::decode(rawValue);
        if (!voice.isEmpty())
            m_contact.voice = voice;
    } else if (name.startsWith("ADR")) {
        addAddress(name, text(name, rawValue, true));
    } else if (name.startsWith("TEL")) {
        addPhone(name, text(name, rawValue, false));
    } else if (name.startsWith("ICQ")) {
        CTelephone phone;
        phone.type = CTelephone::Command;
        phone.number = text(name, rawValue, false);
        phone.annotation = StringTable::text(1116);
        place(m_phones, std::move(phone), false, Limits::MaxPhones);
    }
}

void CardBuilder::addAddress(const QByteArray& name, const QString& value)
{
    const qsizetype first = value.indexOf(u';');
    if (first < 0)
        return;
    CAdresse address;
    address.type = CAdresse::Postal;
    if (name.contains("DOM") || name.contains("HOME"))
        address.type = CAdresse::Home;
    if (name.contains("WORK"))
        address.type = CAdresse::Work;
    address.envelopeFormat = m_context.defaultEnvelopeFormat;

    // The seven parts of a standard address become lines in the postal order of its country
    // ("42000 SAINT-ÉTIENNE" on one line in France), so that envelopes print as the post wants.
    // The program's own former cards wrote one line per part instead; a postal-code part that
    // reads as a line of text ("75001 PARIS") tells them apart.
    const QStringList parts = value.split(u';');
    if (parts.size() == 7 && (parts[5].trimmed().isEmpty() || PostalAddress::looksLikePostalCode(parts[5]))) {
        PostalAddress::setFromParts(address, {parts[0], parts[1], parts[2], parts[3], parts[4], parts[5], parts[6]},
                                    m_context.countries);
        place(m_addresses, std::move(address), name.contains("PREF"), Limits::MaxAddresses);
        return;
    }
    address.firstLine = value.left(first);
    QStringView rest = QStringView(value).sliced(first);
    qsizetype start = 0;
    while (start < rest.size() && (rest[start] == u'\r' || rest[start] == u'\n' || rest[start] == u';'))
        ++start;
    rest = rest.sliced(start);

    QStringView country;
    const qsizetype last = rest.lastIndexOf(u';');
    QStringView lines = rest;
    if (last >= 0) {
        // A final ';' closes the text: it is no empty line.
        lines = rest.first(last);
        if (last != rest.size() - 1)
            country = rest.sliced(last + 1);
    }
    // Each ';' of the parts becomes a line break, written straight into the text.
    QString text;
    text.reserve(lines.size() + lines.count(u';') + 2 + country.size());
    for (qsizetype from = 0;;) {
        const qsizetype semicolon = lines.indexOf(u';', from);
        text += lines.sliced(from, (semicolon < 0 ? lines.size() : semicolon) - from);
        if (semicolon < 0)
            break;
        text += QLatin1String("\r\n");
        from = semicolon + 1;
    }
    if (!country.isEmpty()) {
        const qint32 id = m_context.countries.id(country.toString());
        if (id != 0) {
            address.countryId = id;
        } else {
            if (!text.isEmpty() && !text.endsWith(u'\r') && !text.endsWith(u'\n'))
                text += QLatin1String("\r\n");
            text += country;
        }
    }
    address.text = std::move(text);
    address.envelopeFormat = m_context.defaultEnvelopeFormat;
    place(m_addresses, std::move(address), name.contains("PREF"), Limits::MaxAddresses);
}

void CardBuilder::addPhone(const QByteArray& name, QString value)
{
    CTelephone phone;
    phone.type = CTelephone::Generic;
    if (name.contains("HOME"))
        phone.type = CTelephone::Home;
    if (name.contains("WORK"))
        phone.type = CTelephone::Work;
    if (name.contains("FAX"))
        phone.type = CTelephone::Fax;
    if (name.contains("MSG"))
        phone.type = CTelephone::AnsweringMachine;
    if (name.contains("CELL") || name.contains("CAR"))
        phone.type = CTelephone::Mobile;
    if (name.contains("PAGER"))
        phone.type = CTelephone::Pager;
    if (name.contains("BBS") || name.contains("MODEM"))
        phone.type = CTelephone::Server;
    if (version >= 30 && value.startsWith(QLatin1String("tel:"), Qt::CaseInsensitive))
        value = QUrl::fromPercentEncoding(value.mid(4).toUtf8());
    phone.number = value;
    place(m_phones, std::move(phone), name.contains("PREF"), Limits::MaxPhones);
}

CAbonne CardBuilder::finish()
{
    handOver(m_phones, m_contact.phones);
    handOver(m_addresses, m_contact.addresses);
    handOver(m_keys, m_contact.keys);
    bool firstEmail = true;
    for (CAdresse& address : m_contact.addresses) {
        if (address.type != CAdresse::Email)
            continue;
        address.htmlFlag = m_html ? 1 : 0;
        if (firstEmail && m_formattedName.isEmpty())
            m_formattedName = address.text;
        firstEmail = false;
    }
    for (CAdresse& address : m_contact.addresses) {
        if (address.isPostal() && address.firstLine.isEmpty()) {
            address.firstLine = m_contact.name;
            if (!m_contact.firstName.isEmpty())
                address.firstLine += u' ' + m_contact.firstName;
        }
    }
    if (m_context.listBit != 0)
        m_contact.listsMask = m_context.listBit;
    if (m_contact.name.isEmpty()) {
        const qsizetype space = m_formattedName.indexOf(u' ');
        if (space >= 1) {
            m_contact.firstName = m_formattedName.left(space);
            m_contact.name = m_formattedName.mid(space + 1);
        } else {
            m_contact.name = m_formattedName;
        }
    }
    // The builder reads one card: its contact is handed over, not copied.
    return std::move(m_contact);
}

qsizetype lineEnd(QByteArrayView bytes, qsizetype from)
{
    for (qsizetype i = from; i < bytes.size(); ++i) {
        if (bytes[i] == '\r' || bytes[i] == '\n')
            return i;
    }
    return bytes.size();
}

QByteArrayView withoutBom(QByteArrayView bytes)
{
    return bytes.startsWith("\xEF\xBB\xBF") ? bytes.sliced(3) : bytes;
}

} // namespace

VcardReader::VcardReader(VcardImportContext context)
    : m_context(std::move(context))
{
    if (!m_context.photoBudget)
        m_context.photoBudget = std::make_shared<PhotoBudget>();
}

bool VcardReader::startsWithCard(QByteArrayView bytes)
{
    bytes = withoutBom(bytes);
    return startsWithNoCase(bytes, "BEGIN:VCARD") || startsWithNoCase(bytes, "BEGIN :VCARD")
        || startsWithNoCase(bytes, "BEGIN: VCARD") || startsWithNoCase(bytes, "BEGIN : VCARD");
}

std::optional<CAbonne> VcardReader::parseCard(QByteArrayView input, qsizetype* next) const
{
    // A file that is valid UTF-8 throughout was written in UTF-8, whatever its version says.
    return parseCard(input, TextCoding::isValidUtf8(withoutBom(input)), nullptr, next);
}

std::optional<CAbonne> VcardReader::parseCard(QByteArrayView input, bool fileIsUtf8, SharedTexts* shared,
                                              qsizetype* next) const
{
    const QByteArrayView bytes = withoutBom(input);
    const qsizetype offset = input.size() - bytes.size();
    if (next)
        *next = input.size();
    if (!startsWithCard(bytes))
        return std::nullopt;

    CardBuilder builder(m_context, fileIsUtf8, shared);
    QByteArray name;
    QByteArray value;
    bool open = false;
    bool quotedPrintable = false;
    bool pgpBlock = false;
    bool isKey = false;
    int emptyLinesAfter = 0;

    const auto flush = [&]() {
        if (open)
            builder.property(name, value);
        open = false;
    };

    QByteArray unfolded;
    qsizetype pos = 0;
    while (pos < bytes.size()) {
        const qsizetype end = lineEnd(bytes, pos);
        QByteArrayView line = bytes.sliced(pos, end - pos);
        pos = end;
        int breaks = 0;
        while (pos < bytes.size() && (bytes[pos] == '\r' || bytes[pos] == '\n')) {
            if (!(bytes[pos] == '\n' && pos > end && bytes[pos - 1] == '\r'))
                ++breaks;
            ++pos;
        }
        // 3.0 and 4.0 fold anywhere, inside a quoted parameter too (a 4.0 LABEL): the folded
        // lines are joined before the name is looked for.
        if (builder.version >= 30 && breaks == 1 && !line.isEmpty() && line[0] != ' ' && line[0] != '\t'
            && pos < bytes.size() && (bytes[pos] == ' ' || bytes[pos] == '\t')) {
            unfolded = line.toByteArray();
            while (breaks == 1 && pos < bytes.size() && (bytes[pos] == ' ' || bytes[pos] == '\t')) {
                const qsizetype lineStop = lineEnd(bytes, pos);
                unfolded += bytes.sliced(pos + 1, lineStop - pos - 1);
                pos = lineStop;
                breaks = 0;
                while (pos < bytes.size() && (bytes[pos] == '\r' || bytes[pos] == '\n')) {
                    if (!(bytes[pos] == '\n' && pos > lineStop && bytes[pos - 1] == '\r'))
                        ++breaks;
                    ++pos;
                }
            }
            line = unfolded;
        }
        const int emptyLinesBefore = emptyLinesAfter;
        emptyLinesAfter = std::max(0, breaks - 1);
        if (line.isEmpty())
            continue;

        const qsizetype colon = nameEnd(line);
        const bool folded = line[0] == ' ' || line[0] == '\t';
        if (open) {
            if (quotedPrintable && value.endsWith('=')) {
                value += "\r\n";
                value += line;
                continue;
            }
            if (pgpBlock) {
                // Inside an armoured key the empty line after the headers is part of the key.
                for (int i = 0; i < emptyLinesBefore; ++i)
                    value += "\r\n";
                value += "\r\n";
                value += line;
                if (line.contains("-----END PGP"))
                    pgpBlock = false;
                continue;
            }
            if (folded && builder.version >= 30) {
                value += line.sliced(1);
                continue;
            }
            if (colon < 0 || line.contains("PGPfreeware")) {
                value += "\r\n";
                value += line;
                // The armour lines of a key block ("Version: ...") hold colons of their own.
                if (isKey && line.contains("-----BEGIN PGP"))
                    pgpBlock = true;
                continue;
            }
            if (folded) {
                // 2.1 folding: the line break goes, the white space stays.
                value += line;
                continue;
            }
        } else if (colon < 0) {
            continue; // nothing to continue
        }

        flush();
        // The name and value of each line reuse the room of the previous line's.
        const QByteArrayView namePart = line.first(colon);
        name.resize(namePart.size());
        char* upper = name.data();
        for (const char c : namePart)
            *upper++ = c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c;
        value.resize(0);
        value.append(line.sliced(colon + 1));
        if (name == "END") {
            if (next)
                *next = offset + pos;
            return builder.finish();
        }
        if (name == "VERSION") {
            const QByteArray version = value.trimmed();
            builder.version = version.startsWith('4') ? 40 : version.startsWith('3') ? 30 : 21;
            continue;
        }
        open = true;
        quotedPrintable = name.contains("QUOTED-PRINTABLE");
        isKey = name.startsWith("KEY");
        // A quoted-printable key ends where its soft line breaks end.
        pgpBlock = isKey && !quotedPrintable && value.contains("-----BEGIN PGP") && !value.contains("-----END PGP");
    }
    flush();
    return builder.finish();
}

int VcardReader::importFirstCard(QByteArrayView bytes, ContactDocument& document, int* messageId) const
{
    if (messageId)
        *messageId = 0;
    if (document.contacts.size() >= Limits::MaxContacts) {
        if (messageId)
            *messageId = 1025;
        return -1;
    }
    const std::optional<CAbonne> contact = parseCard(bytes);
    if (!contact || contact->name.isEmpty())
        return -1;
    return document.insertContact(*contact);
}

int VcardReader::importFile(const QString& path, ContactDocument& document, int* messageId) const
{
    if (messageId)
        *messageId = 0;
    if (document.contacts.size() >= Limits::MaxContacts) {
        if (messageId)
            *messageId = 1025;
        return -1;
    }
    const std::optional<QByteArray> bytes = readFile(path);
    if (!bytes)
        return -1;
    return importFirstCard(*bytes, document, messageId);
}

int VcardReader::importAllCards(QByteArrayView bytes, ContactDocument& document, int* messageId) const
{
    if (messageId)
        *messageId = 0;
    // The cards are merged into the sorted array together: moving the array for every card made
    // a large address book slow.
    QList<CAbonne> cards;
    SharedTexts shared;
    const int added = collectCards(bytes, true, document.contacts.size(), cards, shared, messageId);
    document.insertContacts(std::move(cards));
    return added;
}

QList<qsizetype> VcardReader::cardStarts(QByteArrayView bytes, bool allCards)
{
    QList<qsizetype> starts;
    qsizetype pos = 0;
    while (pos < bytes.size()) {
        // Blank lines and anything else between two cards are skipped.
        if (startsWithCard(bytes.sliced(pos))) {
            starts.append(pos);
            if (!allCards)
                break;
        } else if (!allCards) {
            break; // a single card must start the file
        }
        const qsizetype end = lineEnd(bytes, pos);
        pos = end;
        while (pos < bytes.size() && (bytes[pos] == '\r' || bytes[pos] == '\n'))
            ++pos;
    }
    return starts;
}

int VcardReader::collectCards(QByteArrayView bytes, bool allCards, qsizetype existing, QList<CAbonne>& pending,
                              SharedTexts& shared, int* messageId, const std::function<bool()>& step) const
{
    // The file's encoding is decided once for all its cards (checking the rest of the file again
    // for every card made a 20000-card file take a minute).
    const bool fileIsUtf8 = TextCoding::isValidUtf8(withoutBom(bytes));
    const QByteArrayView content = withoutBom(bytes);
    const qsizetype offset = bytes.size() - content.size();
    const QList<qsizetype> starts = cardStarts(content, allCards);
    if (allCards && pending.isEmpty() && starts.size() > 1) {
        // An address book's contacts fill one array instead of growing it card by card.
        pending.reserve(std::min<qsizetype>(starts.size(), Limits::MaxContacts));
    }
    int added = 0;
    for (qsizetype k = 0; k < starts.size(); ++k) {
        if (existing + pending.size() >= Limits::MaxContacts) {
            if (messageId)
                *messageId = 1025;
            break;
        }
        // A card ends at its END line or, without one, where the next card starts.
        const qsizetype start = offset + starts[k];
        const qsizetype end = k + 1 < starts.size() ? offset + starts[k + 1] : bytes.size();
        std::optional<CAbonne> contact = parseCard(bytes.sliced(start, end - start), fileIsUtf8, &shared, nullptr);
        if (contact && !contact->name.isEmpty()) {
            pending.append(std::move(*contact));
            ++added;
        }
        if (step && !step())
            break;
    }
    return added;
}

std::optional<QList<CAbonne>> VcardReader::readFiles(const QStringList& paths, bool allCards, qsizetype existing,
                                                     QList<FileOutcome>& outcomes, const Progress& progress) const
{
    outcomes.clear();
    outcomes.reserve(paths.size());
    // The files are read first, so that the progress knows how many cards there are.
    QList<std::optional<QByteArray>> files;
    files.reserve(paths.size());
    int total = 0;
    for (const QString& path : paths) {
        files.append(readFile(path));
        if (files.last())
            total += int(cardStarts(withoutBom(*files.last()), allCards).size());
    }
    if (progress.total)
        progress.total(total);

    QList<CAbonne> pending;
    if (!allCards)
        pending.reserve(std::min<qsizetype>(paths.size(), Limits::MaxContacts));
    // Values repeated from one file to the next are shared as well.
    SharedTexts shared;
    int done = 0;
    bool cancelled = false;
    const std::function<bool()> step = [&]() {
        if (progress.step && !progress.step(++done))
            cancelled = true;
        return !cancelled;
    };
    for (qsizetype i = 0; i < paths.size(); ++i) {
        FileOutcome outcome;
        if (cancelled) {
            outcomes.append(outcome);
            continue;
        }
        if (existing + pending.size() >= Limits::MaxContacts) {
            outcome.messageId = 1025;
        } else if (files[i]) {
            outcome.read = true;
            outcome.added = collectCards(*files[i], allCards, existing, pending, shared, &outcome.messageId, step);
            files[i].reset(); // its contacts hold their own texts
        }
        outcomes.append(outcome);
    }
    if (cancelled)
        return std::nullopt;
    return pending;
}

QList<VcardReader::FileOutcome> VcardReader::importFiles(const QStringList& paths, bool allCards,
                                                         ContactDocument& document, const Progress& progress,
                                                         bool* cancelled) const
{
    QList<FileOutcome> outcomes;
    std::optional<QList<CAbonne>> pending = readFiles(paths, allCards, document.contacts.size(), outcomes, progress);
    if (cancelled)
        *cancelled = !pending.has_value();
    if (!pending) {
        for (FileOutcome& outcome : outcomes)
            outcome.added = 0;
        return outcomes;
    }
    document.insertContacts(std::move(*pending));
    return outcomes;
}

qsizetype VcardReader::colonOutsideQuotes(QByteArrayView line)
{
    bool quoted = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        if (line[i] == '"')
            quoted = !quoted;
        else if (line[i] == ':' && !quoted)
            return i;
    }
    return -1;
}

QByteArray VcardReader::upperAscii(QByteArrayView text)
{
    QByteArray out(text.data(), text.size());
    for (char& c : out) {
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
    }
    return out;
}

std::optional<QByteArray> VcardReader::readFile(const QString& path)
{
    WholeFile::Result file = WholeFile::read(path, MaxFileSize);
    if (!file.ok())
        return std::nullopt;
    return std::move(file.bytes);
}
