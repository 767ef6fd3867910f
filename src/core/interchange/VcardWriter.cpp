#include "interchange/VcardWriter.h"

#include "app/StringTable.h"
#include "data/CAbonne.h"
#include "interchange/Base64Text.h"
#include "interchange/PostalAddress.h"
#include "interchange/TextCoding.h"
#include "interchange/VcardCommon.h"
#include "text/Cp1252.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <utility>

#if defined(Q_OS_UNIX)
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>
#endif

namespace {

// The code-page bytes of a text, unless it needs UTF-8: a character the code page lacks, or
// bytes that would read as UTF-8 ("Ã©" is also the UTF-8 form of "é") and so come back changed.
std::optional<QByteArray> codePageBytes(const QString& value)
{
    std::optional<QByteArray> bytes = Cp1252::encode(value);
    if (!bytes)
        return std::nullopt;
    const bool ascii = std::all_of(bytes->cbegin(), bytes->cend(), [](char c) { return quint8(c) < 0x80; });
    if (!ascii && TextCoding::isValidUtf8(*bytes))
        return std::nullopt;
    return bytes;
}

// Backslashes and commas escaped as readers of every version take them (a bare comma splits a
// value into a list for many of them). Addresses, names and URLs hold no other special character.
QString escaped(const QString& value)
{
    if (!value.contains(u'\\') && !value.contains(u','))
        return value;
    QString out = value;
    out.replace(u'\\', QLatin1String("\\\\")).replace(u',', QLatin1String("\\,"));
    return out;
}

QString escapedParts(const QStringList& parts)
{
    QStringList out;
    out.reserve(parts.size());
    for (const QString& part : parts)
        out.append(escaped(part));
    return out.join(u';');
}

bool isAscii(QStringView value)
{
    return std::all_of(value.cbegin(), value.cend(), [](QChar c) { return c.unicode() < 0x80; });
}

// The lines of one card, held until the card is complete: a reader that decodes a file as a
// whole needs one encoding per card, so as soon as one text needs UTF-8, every text that is not
// plain ASCII is written in UTF-8; a card whose texts all fit code page 1252 keeps the code page.
// Either way the property says which (CHARSET=WINDOWS-1252 or CHARSET=UTF-8), and a value that is
// not plain ASCII, holds a line break or would make a line longer than 75 octets is written
// quoted-printable: the file stays 7-bit, readers that take it as UTF-8 lose nothing, and no line
// of a value is left without its property.
class CardText
{
public:
    // Lines written as they are (each already ends with CR LF and is short and plain).
    void raw(QByteArray bytes) { m_pieces.append({std::move(bytes), {}, {}, true, {}}); }
    // "prefix:value", or the quoted-printable form; the prefix is a literal of the writer.
    void property(QByteArrayView prefix, const QString& value)
    {
        std::optional<QByteArray> codePage = codePageBytes(value);
        if (!codePage)
            m_utf8 = true;
        m_pieces.append({{}, prefix, value, false, std::move(codePage)});
    }

    QByteArray bytes() const
    {
        QByteArray out;
        qsizetype size = 0;
        for (const Piece& piece : m_pieces)
            size += piece.raw.size() + piece.prefix.size() + 48 + 3 * piece.value.size();
        out.reserve(size);
        for (const Piece& piece : m_pieces) {
            if (piece.isRaw) {
                out += piece.raw;
                continue;
            }
            const bool ascii = isAscii(piece.value);
            const bool codePage = piece.codePage && (!m_utf8 || ascii);
            const QByteArray bytes = codePage ? *piece.codePage : piece.value.toUtf8();
            const bool breaks = bytes.contains('\r') || bytes.contains('\n');
            if (ascii && !breaks && piece.prefix.size() + 1 + bytes.size() <= MaxLine) {
                out += piece.prefix;
                out += ':';
                out += bytes;
                out += "\r\n";
                continue;
            }
            QByteArray head(piece.prefix.data(), piece.prefix.size());
            if (!ascii)
                head += codePage ? ";CHARSET=WINDOWS-1252" : ";CHARSET=UTF-8";
            head += ";ENCODING=QUOTED-PRINTABLE:";
            out += head;
            out += quotedPrintable(bytes, int(head.size()));
            out += "\r\n";
        }
        return out;
    }

    // Octets of a line, its CR LF not counted.
    static constexpr int MaxLine = 75;
    // Quoted-printable with soft line breaks, so that no line (the first one holding the
    // property's name, firstLineUsed octets) passes MaxLine, the '=' of a soft break included.
    static QByteArray quotedPrintable(QByteArrayView bytes, int firstLineUsed);

private:
    struct Piece
    {
        QByteArray raw;
        QByteArrayView prefix;
        QString value;
        bool isRaw;
        std::optional<QByteArray> codePage; // the value's code-page bytes, taken once
    };

    QList<Piece> m_pieces;
    bool m_utf8 = false;
};

QByteArray CardText::quotedPrintable(QByteArrayView bytes, int firstLineUsed)
{
    static constexpr char Hex[] = "0123456789ABCDEF";
    QByteArray out;
    out.reserve(bytes.size() * 3 + bytes.size() / 24 * 3);
    int lineLength = firstLineUsed;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto c = quint8(bytes[i]);
        char piece[3];
        int pieceSize = 1;
        // A space is kept as it is, except last, where a reader may take it for padding.
        if ((c >= 33 && c <= 126 && c != '=') || (c == ' ' && i + 1 < bytes.size())) {
            piece[0] = char(c);
        } else {
            piece[0] = '=';
            piece[1] = Hex[c >> 4];
            piece[2] = Hex[c & 15];
            pieceSize = 3;
        }
        // Room is left for the '=' of a soft break, unless this is the value's last piece.
        const int room = i + 1 < bytes.size() ? MaxLine - 1 : MaxLine;
        if (lineLength + pieceSize > room && lineLength > 0) {
            out += "=\r\n";
            lineLength = 0;
            // A line starting with a blank would read as a folded one.
            if (c == ' ') {
                piece[0] = '=';
                piece[1] = '2';
                piece[2] = '0';
                pieceSize = 3;
            }
        }
        out.append(piece, pieceSize);
        lineLength += pieceSize;
    }
    return out;
}

// A card file created only if its name is free. Thousands of cards are written in one export:
// on Unix the file is made, written and closed with one call each, without the checks and
// buffers of a QFile around every card.
class NewFile
{
public:
    NewFile() = default;
    NewFile(const NewFile&) = delete;
    NewFile& operator=(const NewFile&) = delete;
    ~NewFile() { discard(); }

    // False when the name is taken or cannot be created.
    bool create(const QString& path)
    {
        discard();
#if defined(Q_OS_UNIX)
        const QByteArray name = QFile::encodeName(path);
        do {
            m_fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        } while (m_fd < 0 && errno == EINTR);
        return m_fd >= 0;
#else
        m_file.setFileName(path);
        return m_file.open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered);
#endif
    }

    bool isOpen() const
    {
#if defined(Q_OS_UNIX)
        return m_fd >= 0;
#else
        return m_file.isOpen();
#endif
    }

    // Writes all the bytes and closes the file; false when any of it failed.
    bool writeAndClose(QByteArrayView bytes)
    {
#if defined(Q_OS_UNIX)
        bool ok = true;
        qsizetype done = 0;
        while (ok && done < bytes.size()) {
            const ssize_t got = ::write(m_fd, bytes.data() + done, size_t(bytes.size() - done));
            if (got > 0)
                done += got;
            else if (got < 0 && errno == EINTR)
                continue;
            else
                ok = false;
        }
        // A failed close may be the first word of a failed write (a full disk over NFS).
        const int fd = std::exchange(m_fd, -1);
        return ::close(fd) == 0 && ok;
#else
        const bool written = m_file.write(bytes.data(), bytes.size()) == bytes.size() && m_file.flush();
        m_file.close();
        return written && m_file.error() == QFileDevice::NoError;
#endif
    }

private:
    void discard()
    {
#if defined(Q_OS_UNIX)
        if (m_fd >= 0)
            ::close(std::exchange(m_fd, -1));
#else
        m_file.close();
#endif
    }

#if defined(Q_OS_UNIX)
    int m_fd = -1;
#else
    QFile m_file;
#endif
};

// Base64 data folded as 2.1 folds a line: each piece of 72 characters on a line that starts with
// one space (73 octets, within the limit of 75), and a blank line ending the value.
QByteArray base64Lines(QByteArrayView bytes)
{
    QByteArray out = Base64Text::encodeLines(bytes, " ", 72);
    out += "\r\n";
    return out;
}

} // namespace

VcardWriter::VcardWriter(const VcardExportOptions& options, CountryLookup countries)
    : m_options(options)
    , m_countries(std::move(countries))
{
}

bool VcardWriter::skips(const CAbonne& contact) const
{
    if (!m_options.onlyWithEmail)
        return false;
    for (const CAdresse& address : contact.addresses) {
        if (address.type == CAdresse::Email)
            return false;
    }
    return true;
}

QByteArray VcardWriter::card(const CAbonne& c, bool* photoFailed) const
{
    if (photoFailed)
        *photoFailed = false;
    CardText out;
    out.raw("BEGIN:VCARD\r\nVERSION:2.1\r\n");

    out.property("FN", escaped(VcardCommon::formattedName(c, m_options.nameFormat)));
    out.property("N", escapedParts({c.name, c.firstName, QString(), c.civility}));

    if (m_options.profession && !c.profession.isEmpty())
        out.property("TITLE", escaped(c.profession));
    // A company without service (or the reverse) is still worth its ORG line.
    if (m_options.companyService && (!c.company.isEmpty() || !c.service.isEmpty()))
        out.property("ORG", c.service.isEmpty() ? escaped(c.company) : escapedParts({c.company, c.service}));

    if (const DateNumber date = m_options.birthday ? VcardCommon::birthday(c) : 0; date != 0) {
        out.raw("BDAY:"
                + QStringLiteral("%1%2%3")
                      .arg(Dates::year(date), 4, 10, QLatin1Char('0'))
                      .arg(Dates::month(date), 2, 10, QLatin1Char('0'))
                      .arg(Dates::day(date), 2, 10, QLatin1Char('0'))
                      .toLatin1()
                + "\r\n");
    }

    if (m_options.notes && !c.notes.isEmpty())
        out.property("NOTE", escaped(c.notes));

    if (m_options.photo && !c.photo.isEmpty()) {
        const char* type = nullptr;
        const QByteArray bytes = VcardCommon::photoBytes(c, m_options.photoFormat, &type);
        if (!bytes.isEmpty()) {
            out.raw(QByteArray("PHOTO;ENCODING=BASE64;TYPE=") + type + ":\r\n");
            out.raw(base64Lines(bytes));
        } else if (photoFailed) {
            *photoFailed = true;
        }
    }

    if (m_options.voice && !c.voice.isEmpty()) {
        out.raw("SOUND;ENCODING=BASE64;TYPE=WAVE:\r\n");
        out.raw(base64Lines(c.voice));
    }

    if (m_options.pgpKeys) {
        for (const CSecurite& key : c.keys) {
            if (VcardCommon::isPgpPublicKey(key.secret))
                out.property("KEY;TYPE=PGP", escaped(key.secret));
        }
    }

    if (m_options.mozillaHtml)
        out.raw(VcardCommon::wantsHtml(c) ? "x-mozilla-html:TRUE\r\n" : "x-mozilla-html:FALSE\r\n");

    const bool preferFirst = m_options.emails != VcardExportOptions::FirstEmail;
    const QList<const CAdresse*> emails = VcardCommon::emails(c, m_options.emails);
    for (qsizetype i = 0; i < emails.size(); ++i)
        out.property(preferFirst && i == 0 ? "EMAIL;PREF;INTERNET" : "EMAIL;INTERNET", emails[i]->text);

    for (const CAdresse* address : VcardCommon::urls(c, m_options.urls))
        out.property("URL", address->text);

    {
        static constexpr const char* Prefixes[] = {"ADR;POSTAL", "ADR;HOME", "ADR;WORK"};
        for (const CAdresse* address : VcardCommon::postalAddresses(c, m_options.addresses)) {
            // The seven parts every reader expects: street lines (kept together, a line break
            // between them), code and town read from the text, the country last.
            QStringList parts = PostalAddress::fromAddress(*address, m_countries).list();
            for (QString& part : parts)
                part.replace(u';', u',').replace(u'\n', QLatin1String("\r\n"));
            out.property(Prefixes[address->type], escapedParts(parts));
        }
    }

    {
        static constexpr const char* Prefixes[] = {"TEL;VOICE", "TEL;HOME", "TEL;WORK", "TEL;CELL",
                                                   "TEL;PAGER", "TEL;FAX", "TEL;MSG", "TEL;MODEM;BBS"};
        for (const CTelephone* phone : VcardCommon::phones(c, m_options.phones))
            out.property(Prefixes[phone->type], phone->number);
    }

    if (const CTelephone* phone = m_options.icq ? VcardCommon::icqPhone(c) : nullptr)
        out.property("ICQ", phone->number);

    out.raw("END:VCARD\r\n");
    return out.bytes();
}

QString VcardWriter::baseFileName(const CAbonne& contact)
{
    QString base = contact.name;
    if (!contact.firstName.isEmpty())
        base += u' ' + contact.firstName;
    // The name is the user's text, not a path: a slash must not lead the file into another folder.
    for (QChar& ch : base) {
        if (ch == u'/' || ch == u'\\' || ch.unicode() < 0x20)
            ch = u'_';
    }
    if (base == QLatin1String(".") || base == QLatin1String(".."))
        base.replace(u'.', u'_');
    // File names are limited to 255 bytes; leave room for " #65534.vcf". A name of at most 80
    // characters takes at most 240 bytes in UTF-8 and needs no counting.
    while (base.size() > 80 && base.toUtf8().size() > 240)
        base.chop(1);
    return base;
}

QString VcardWriter::freeFileName(const QString& folder, const QString& baseName)
{
    const QString first = folder + baseName + QLatin1String(".vcf");
    if (!QFile::exists(first))
        return first;
    for (int n = 2; n <= 65534; ++n) {
        const QString candidate = folder + baseName + QStringLiteral(" #%1.vcf").arg(n);
        if (!QFile::exists(candidate))
            return candidate;
    }
    return {};
}

QString VcardWriter::photoFailureText(const CAbonne& contact)
{
    return StringTable::format(1051, contact.name, contact.firstName);
}

VcardWriter::Report VcardWriter::exportContacts(const QList<CAbonne>& contacts) const
{
    Report report;
    QString folder = m_options.directory.isEmpty() ? QStringLiteral(".") : m_options.directory;
    folder = QDir::fromNativeSeparators(folder);
    if (!folder.endsWith(u'/'))
        folder += u'/';

    for (qsizetype i = 0; i < contacts.size(); ++i) {
        const CAbonne& contact = contacts[i];
        if (skips(contact)) {
            ++report.skipped;
            continue;
        }
        bool photoFailed = false;
        const QByteArray bytes = card(contact, &photoFailed);
        if (photoFailed)
            report.photoFailures.append(int(i));

        // Each name of the series is created only if it does not exist: the creation itself
        // tells which names are taken (also when another program takes one meanwhile).
        const QString base = baseFileName(contact);
        QString path;
        NewFile file;
        for (int n = 1; n <= 65534; ++n) {
            path = n == 1 ? folder + base + QLatin1String(".vcf") : folder + base + QStringLiteral(" #%1.vcf").arg(n);
            if (file.create(path))
                break;
            if (!QFile::exists(path))
                break; // not taken, yet it cannot be created
        }
        if (!file.isOpen()) {
            report.messageId = 1084;
            return report;
        }
        if (!file.writeAndClose(bytes)) {
            QFile::remove(path);
            report.messageId = 1084;
            return report;
        }
        report.files.append(path);
    }
    return report;
}
