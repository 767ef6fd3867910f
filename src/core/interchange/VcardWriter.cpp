#include "interchange/VcardWriter.h"

#include "app/StringTable.h"
#include "data/CAbonne.h"
#include "interchange/Base64Text.h"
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

bool isAscii(QStringView value)
{
    return std::all_of(value.cbegin(), value.cend(), [](QChar c) { return c.unicode() < 0x80; });
}

// The lines of one card, held until the card is complete: a reader that decodes a file as a
// whole needs one encoding per card, so as soon as one text needs UTF-8, every text that is not
// plain ASCII is written in UTF-8 and says so with CHARSET=UTF-8. A card whose texts all fit
// code page 1252 is written in it, as it always was.
class CardText
{
public:
    void raw(QByteArray bytes) { m_pieces.append({std::move(bytes), {}, {}, Kind::Raw, {}}); }
    // "prefix:value" or "prefix;CHARSET=UTF-8:value"; the prefix is a literal of the writer.
    void property(QByteArrayView prefix, const QString& value) { add(prefix, value, Kind::Property); }
    // Notes that a 2.1 reader could not take back line by line go quoted-printable.
    void quotedNotes(const QString& value) { add("NOTE", value, Kind::QuotedNotes); }

    QByteArray bytes() const
    {
        QByteArray out;
        qsizetype size = 0;
        for (const Piece& piece : m_pieces)
            size += piece.raw.size() + piece.prefix.size() + 32 + 3 * piece.value.size();
        out.reserve(size);
        for (const Piece& piece : m_pieces) {
            if (piece.kind == Kind::Raw) {
                out += piece.raw;
                continue;
            }
            std::optional<QByteArray> codePage;
            if (!m_utf8 || isAscii(piece.value))
                codePage = piece.codePage;
            out += piece.prefix;
            if (!codePage)
                out += ";CHARSET=UTF-8";
            const QByteArray bytes = codePage ? *codePage : piece.value.toUtf8();
            if (piece.kind == Kind::QuotedNotes) {
                out += ";ENCODING=QUOTED-PRINTABLE:";
                out += quotedPrintable(bytes);
            } else {
                out += ':';
                out += bytes;
            }
            out += "\r\n";
        }
        return out;
    }

private:
    enum class Kind { Raw, Property, QuotedNotes };
    struct Piece
    {
        QByteArray raw;
        QByteArrayView prefix;
        QString value;
        Kind kind;
        std::optional<QByteArray> codePage; // the value's code-page bytes, taken once
    };

    void add(QByteArrayView prefix, const QString& value, Kind kind)
    {
        std::optional<QByteArray> codePage = codePageBytes(value);
        if (!codePage)
            m_utf8 = true;
        m_pieces.append({{}, prefix, value, kind, std::move(codePage)});
    }
    static QByteArray quotedPrintable(QByteArrayView bytes);

    QList<Piece> m_pieces;
    bool m_utf8 = false;
};

QByteArray CardText::quotedPrintable(QByteArrayView bytes)
{
    static constexpr char Hex[] = "0123456789ABCDEF";
    QByteArray out;
    int lineLength = 0;
    for (const char ch : bytes) {
        const auto c = quint8(ch);
        QByteArray piece;
        if (c >= 33 && c <= 126 && c != '=')
            piece = QByteArray(1, char(c));
        else if (c == ' ')
            piece = QByteArray(" ");
        else
            piece = QByteArray{"="} + Hex[c >> 4] + Hex[c & 15];
        if (lineLength + piece.size() > 73) {
            out += "=\r\n";
            lineLength = 0;
        }
        out += piece;
        lineLength += int(piece.size());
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

// Notes go out as written, line breaks included, as long as a 2.1 reader puts every line back
// into the note: a later line holding ':' (or the PGP marker) would start a property of its own,
// and an empty line would vanish. Those notes are written quoted-printable instead.
bool notesNeedQuoting(const QString& notes)
{
    const QStringList lines = QString(notes).replace(QLatin1String("\r\n"), QLatin1String("\n")).split(u'\n');
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QString line = QString(lines[i]).remove(u'\r');
        if (line.isEmpty() || line.contains(u':') || line.contains(QLatin1String("PGPfreeware")))
            return true;
    }
    return false;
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

    out.property("FN", VcardCommon::formattedName(c, m_options.nameFormat));
    out.property("N", c.name + u';' + c.firstName + QLatin1String(";;") + c.civility);

    if (m_options.profession && !c.profession.isEmpty())
        out.property("TITLE", c.profession);
    // A company without service (or the reverse) is still worth its ORG line.
    if (m_options.companyService && (!c.company.isEmpty() || !c.service.isEmpty()))
        out.property("ORG", c.service.isEmpty() ? c.company : c.company + u';' + c.service);

    if (const DateNumber date = m_options.birthday ? VcardCommon::birthday(c) : 0; date != 0) {
        out.raw("BDAY:"
                + QStringLiteral("%1%2%3")
                      .arg(Dates::year(date), 4, 10, QLatin1Char('0'))
                      .arg(Dates::month(date), 2, 10, QLatin1Char('0'))
                      .arg(Dates::day(date), 2, 10, QLatin1Char('0'))
                      .toLatin1()
                + "\r\n");
    }

    if (m_options.notes && !c.notes.isEmpty()) {
        if (notesNeedQuoting(c.notes)) {
            out.quotedNotes(c.notes);
        } else {
            out.property("NOTE", c.notes);
        }
    }

    if (m_options.photo && !c.photo.isEmpty()) {
        const char* type = nullptr;
        const QByteArray bytes = VcardCommon::photoBytes(c, m_options.photoFormat, &type);
        if (!bytes.isEmpty()) {
            out.raw(QByteArray("PHOTO;ENCODING=BASE64;TYPE=") + type + ":\r\n");
            out.raw(Base64Text::encodeLines(bytes));
        } else if (photoFailed) {
            *photoFailed = true;
        }
    }

    if (m_options.voice && !c.voice.isEmpty()) {
        out.raw("SOUND;ENCODING=BASE64;TYPE=WAVE:\r\n");
        out.raw(Base64Text::encodeLines(c.voice));
    }

    if (m_options.pgpKeys) {
        for (const CSecurite& key : c.keys) {
            if (VcardCommon::isPgpPublicKey(key.secret))
                out.property("KEY;TYPE=PGP", key.secret);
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
            QString text = address->text;
            text.remove(u'\r');
            text.replace(u'\n', u';');
            out.property(Prefixes[address->type], QLatin1String(";;") + text + u';' + m_countries.name(address->countryId));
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
