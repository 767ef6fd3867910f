/*
 * Recognises text from the clipboard or a drop and turns it into a vCard, as bytes, or into a
 * typed address. classify looks at the raw text first, and its answer picks the path in
 * cardFromText and addressFromText. For mail addresses the card path then decodes encoded words,
 * splits the person's name from the address and fills a small card; a text that already is a card
 * is just URL-decoded. The functions keep no state between calls, so they can be called in any
 * order.
 */
#include "clipboard/ClipText.h"

#include "interchange/TextCoding.h"

#include <array>

namespace {

// Compared with the start of the text, ignoring case; the spaced forms are listed one by one
// because the comparison does not skip spaces.
constexpr std::array<QStringView, 5> kCardPrefixes = {
    u"addbook:add?vcard=", u"begin:vcard", u"begin :vcard", u"begin: vcard", u"begin : vcard"};

constexpr std::array<QStringView, 19> kUrlPrefixes = {
    u"mailto:", u"http:", u"ftp:", u"gopher:", u"wais:", u"file:", u"https:", u"msn:", u"news:", u"snews:",
    u"nntp:", u"mid:", u"cid:", u"prospero:", u"telnet:", u"rlogin:", u"tn3270:", u"pnm:", u"mms:"};

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The byte of "XX" at pos, or -1 when two hexadecimal digits do not follow.
int hexByteAt(QByteArrayView bytes, qsizetype pos)
{
    // Both digits must lie inside the block: with "%4" at the very end the escape is incomplete
    // and the callers copy it as plain text.
    if (pos + 1 >= bytes.size())
        return -1;
    const int hi = hexValue(bytes[pos]);
    const int lo = hexValue(bytes[pos + 1]);
    // Either digit being -1 spoils the pair; "4A" gives 4 * 16 + 10 = 74.
    return hi < 0 || lo < 0 ? -1 : hi * 16 + lo;
}

void appendDecoded(QByteArray& out, int byte)
{
    // Windows programs read lines ending in CR LF; a lone LF is turned into that pair.
    if (byte == '\n')
        out.append('\r');
    out.append(static_cast<char>(byte));
}

bool isNamedAddress(QStringView text)
{
    const qsizetype lt = text.indexOf(u'<');
    if (lt < 0)
        return false;
    const qsizetype at = text.indexOf(u'@', lt + 1);
    if (at < 0)
        return false;
    const qsizetype dot = text.indexOf(u'.', at + 1);
    return dot >= 0 && text.indexOf(u'>', dot + 1) >= 0;
}

bool isBareAddress(QStringView text)
{
    const qsizetype at = text.indexOf(u'@');
    // Something must stand on both sides of the '@'; an empty text also ends here, since indexOf
    // gives -1.
    if (at <= 0 || at == text.size() - 1)
        return false;
    if (text.contains(u' ') || text.contains(u'<') || text.contains(u'>'))
        return false;
    // A second '@' means a list or something else, not one address.
    if (text.indexOf(u'@', at + 1) >= 0)
        return false;
    return text.indexOf(u'.', at + 1) >= 0;
}

// Strips U+0020 only; tabs and line breaks stay, unlike with QString::trimmed. A text of nothing
// but spaces becomes empty.
QString trimSpaces(const QString& s)
{
    qsizetype begin = 0;
    qsizetype end = s.size();
    while (begin < end && s[begin] == u' ')
        ++begin;
    while (end > begin && s[end - 1] == u' ')
        --end;
    return s.mid(begin, end - begin);
}

QString capitalised(QString s)
{
    // The upper-case form may be longer than one character ("ß" gives "SS"), so the first
    // character is replaced by a string.
    if (!s.isEmpty())
        s.replace(0, 1, s.left(1).toUpper());
    return s;
}

QByteArray mailCard(const QString& family, const QString& given, const QString& address)
{
    // The three-argument arg() fills all places in one pass, so a "%1" or "%2" inside a name is
    // kept as text and not filled in by a later value.
    const QString card = QStringLiteral("BEGIN:VCARD\r\nVERSION:2.1\r\nN:%1;%2\r\nEMAIL;INTERNET:%3\r\nEND:VCARD\r\n")
                             .arg(family, given, address);
    return card.toUtf8();
}

// Encoded words may carry bytes of any character set; the card reader is given UTF-8 when the
// result is UTF-8 and the old code page otherwise.
QString decodedHeaderText(const QString& text)
{
    return TextCoding::decodeGuess(ClipText::decodeEncodedWords(text.toUtf8()));
}

// The text up to its first line break, unless the break comes first.
QString firstLine(const QString& text)
{
    qsizetype cut = -1;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'\r' || text[i] == u'\n') {
            cut = i;
            break;
        }
    }
    return cut > 0 ? text.left(cut) : text;
}

} // namespace

namespace ClipText {

Kind classify(QStringView text)
{
    for (QStringView prefix : kCardPrefixes) {
        if (text.startsWith(prefix, Qt::CaseInsensitive))
            return Kind::Vcard;
    }
    for (QStringView prefix : kUrlPrefixes) {
        if (text.size() > prefix.size() && text.startsWith(prefix, Qt::CaseInsensitive))
            return Kind::Url;
    }
    if (isNamedAddress(text))
        return Kind::NamedAddress;
    if (isBareAddress(text))
        return Kind::BareAddress;
    return Kind::Other;
}

QByteArray urlEncode(QByteArrayView bytes)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    QByteArray out;
    out.reserve(bytes.size() * 3);
    for (char c : bytes) {
        // Unsigned, because a char of 0x80 or more may be negative and b >> 4 would then give an
        // index outside kHex.
        const auto b = static_cast<unsigned char>(c);
        if ((b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') || (b >= '0' && b <= '9') || b == '-' || b == '.') {
            // '%' is not in the kept set and so becomes "%25"; otherwise urlDecode could take it
            // for the start of an escape. CR LF leaves here as "%0A", and urlDecode gives the pair
            // back.
            out.append(c);
        } else if (b != '\r') {
            out.append('%');
            out.append(kHex[b >> 4]);
            out.append(kHex[b & 0x0F]);
        }
    }
    return out;
}

QByteArray urlDecode(QByteArrayView bytes)
{
    QByteArray out;
    out.reserve(bytes.size());
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        // -1 covers both an ordinary byte and a '%' without two hexadecimal digits after it; both
        // are copied unchanged.
        const int byte = bytes[i] == '%' ? hexByteAt(bytes, i + 1) : -1;
        if (byte >= 0) {
            appendDecoded(out, byte);
            // Together with the loop's own step this passes the three bytes of "%XX".
            i += 2;
        } else {
            out.append(bytes[i]);
        }
    }
    return out;
}

// A two-state scan: outside a word bytes are copied, inside one =XX is decoded until "?=". In
// "=?utf-8?Q?J=C3=A9?=" the '?' after the charset is at 7, so reading resumes at 10, on the 'J',
// and the result is the UTF-8 bytes of "Jé". The bytes stay in the word's own character set; the
// caller has to choose how to decode them.
QByteArray decodeEncodedWords(QByteArrayView bytes)
{
    QByteArray out;
    out.reserve(bytes.size());
    bool inWord = false;
    qsizetype i = 0;
    while (i < bytes.size()) {
        const char c = bytes[i];
        // Past the end a zero byte stands in, which matches neither '?' nor '='.
        const char next = i + 1 < bytes.size() ? bytes[i + 1] : '\0';
        if (!inWord) {
            if (c == '=' && next == '?') {
                const qsizetype charsetEnd = bytes.indexOf('?', i + 2);
                if (charsetEnd < 0) {
                    // No word follows after all: the rest is ordinary text.
                    out.append(bytes.sliced(i));
                    break;
                }
                // Steps over the '?', the encoding letter and the '?' after it; the minimum keeps
                // the position inside the block when the word is cut short.
                i = std::min(charsetEnd + 3, bytes.size());
                inWord = true;
                continue;
            }
            out.append(c);
            ++i;
            continue;
        }
        if (c == '?' && next == '=') {
            inWord = false;
            i += 2;
            continue;
        }
        const int byte = c == '=' ? hexByteAt(bytes, i + 1) : -1;
        if (byte >= 0) {
            appendDecoded(out, byte);
            i += 3;
        } else {
            out.append(c);
            ++i;
        }
    }
    return out;
}

// The match is case-sensitive and may be anywhere in the message. The result runs on to the end of
// the message, not just to the end of that line.
std::optional<QString> mailMessageSender(const QString& message)
{
    static const QString kFrom = QStringLiteral("From: ");
    const qsizetype at = message.indexOf(kFrom);
    if (at < 0)
        return std::nullopt;
    return message.mid(at + kFrom.size());
}

std::optional<PersonName> splitNamedAddress(const QString& text, QString* address)
{
    const qsizetype lt = text.indexOf(u'<');
    const qsizetype gt = lt < 0 ? -1 : text.indexOf(u'>', lt + 1);
    if (gt < 0)
        return std::nullopt;
    const QString mail = text.mid(lt + 1, gt - lt - 1);
    if (mail.contains(u' '))
        return std::nullopt;
    // Written after the last test that can fail, so the caller's string is untouched when nothing
    // is returned.
    if (address)
        *address = mail;

    QString name = text.left(lt);
    const qsizetype colon = name.indexOf(u':');
    if (colon >= 0)
        name = name.mid(colon + 1);
    name = trimSpaces(name);
    if (name.startsWith(u'"'))
        name = trimSpaces(name.mid(1));
    if (name.endsWith(u'"'))
        name = trimSpaces(name.chopped(1));

    PersonName result;
    // Without a name the address serves as family name, so the card is not nameless. Otherwise the
    // first space divides: "Jean de La Tour" gives "Jean" and "de La Tour", and a single word is
    // the family name.
    if (name.isEmpty()) {
        result.family = mail;
    } else if (const qsizetype space = name.indexOf(u' '); space >= 0) {
        result.given = name.left(space);
        qsizetype rest = space + 1;
        while (rest < name.size() && name[rest] == u' ')
            ++rest;
        result.family = name.mid(rest);
    } else {
        result.family = name;
    }
    // Done after the split, so that '_' can hold a compound name together: "Anne_Marie Martin"
    // gives "Anne Marie" and "Martin".
    result.family.replace(u'_', u' ');
    result.given.replace(u'_', u' ');
    return result;
}

PersonName splitBareAddress(const QString& address)
{
    const qsizetype at = address.indexOf(u'@');
    const QString local = at >= 0 ? address.left(at) : address;
    PersonName result;
    qsizetype cut = local.indexOf(u'.');
    if (cut < 0)
        cut = local.indexOf(u'_');
    if (cut >= 0) {
        result.given = local.left(cut);
        result.family = local.mid(cut + 1);
    } else {
        result.family = local;
    }
    result.family = capitalised(result.family.replace(u'_', u' '));
    result.given = capitalised(result.given.replace(u'_', u' '));
    return result;
}

std::optional<QByteArray> cardFromText(const QString& text)
{
    switch (classify(text)) {
    case Kind::Vcard: {
        QByteArray bytes = text.toUtf8();
        // The first '=' is the one that ends "addbook:add?vcard=", so exactly the prefix goes. A
        // text that begins with the card itself has no prefix to remove.
        if (!text.startsWith(u"begin", Qt::CaseInsensitive))
            bytes.remove(0, bytes.indexOf('=') + 1);
        return urlDecode(bytes);
    }
    case Kind::NamedAddress: {
        QString address;
        // Split again after decoding, because the decoded text may differ from the one classified;
        // the split can still fail, for instance on a space between the brackets.
        const std::optional<PersonName> name = splitNamedAddress(decodedHeaderText(text), &address);
        if (!name)
            return std::nullopt;
        return mailCard(name->family, name->given, address);
    }
    case Kind::BareAddress: {
        const QString address = decodedHeaderText(text);
        const PersonName name = splitBareAddress(address);
        return mailCard(name.family, name.given, address);
    }
    case Kind::Url:
    case Kind::Other:
        break;
    }
    return std::nullopt;
}

std::optional<CAdresse> addressFromText(const QString& text)
{
    const Kind kind = classify(text);
    if (kind != Kind::Url && kind != Kind::BareAddress)
        return std::nullopt;
    const QString line = firstLine(text);
    CAdresse address;
    if (kind == Kind::BareAddress) {
        address.type = CAdresse::Email;
        address.text = line;
    } else if (line.startsWith(u"mailto:", Qt::CaseInsensitive)) {
        address.type = CAdresse::Email;
        QString mail = line.mid(line.indexOf(u':') + 1);
        const qsizetype query = mail.indexOf(u'?');
        if (query > 0)
            mail.truncate(query);
        address.text = mail;
    } else {
        address.type = CAdresse::Web;
        address.text = line;
    }
    return address;
}

} // namespace ClipText
