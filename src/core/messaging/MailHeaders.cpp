#include "messaging/MailHeaders.h"

#include "text/WholeFile.h"

#include <QFileInfo>
#include <QMimeDatabase>
#include <QStringDecoder>
#include <QUrl>
#include <QUuid>

namespace MailHeaders {

namespace {

bool isPlainAscii(const QString& text)
{
    for (const QChar c : text) {
        if (c.unicode() < 0x20 || c.unicode() > 0x7e)
            return false;
    }
    return !text.contains(QLatin1StringView("=?"));
}

QString oneLine(const QString& text)
{
    QString line = text;
    for (QChar& c : line) {
        if (c == u'\r' || c == u'\n' || c == u'\t')
            c = u' ';
    }
    return line;
}

// UTF-8 encoded words of at most 75 characters, each holding whole characters, on lines of at
// most 78; the first line already holds `used` characters (the header's name, say). Words of
// the text are kept whole inside one encoded word where it can hold them, so that a reader that
// shows the encoded words apart (or a line cut between them) never cuts a name in the middle;
// the space after a word stays in its encoded word, since the blanks between encoded words are
// not part of the text.
QByteArray encodedWords(const QString& text, qsizetype used = 1)
{
    auto bytesFor = [](qsizetype taken) { return qMin<qsizetype>(45, qMax<qsizetype>(3, (78 - taken - 12) / 4 * 3)); };
    qsizetype maxBytes = bytesFor(used);
    QByteArray result;
    QByteArray chunk;
    auto flush = [&] {
        if (chunk.isEmpty())
            return;
        if (!result.isEmpty())
            result += "\r\n ";
        result += "=?UTF-8?B?" + chunk.toBase64() + "?=";
        chunk.clear();
        maxBytes = bytesFor(1);
    };
    // One character at a time, a surrogate pair counting as one.
    auto addCharacters = [&](const QString& piece) {
        for (qsizetype i = 0; i < piece.size(); ++i) {
            qsizetype length = 1;
            if (piece[i].isHighSurrogate() && i + 1 < piece.size() && piece[i + 1].isLowSurrogate())
                length = 2;
            const QByteArray bytes = piece.mid(i, length).toUtf8();
            if (chunk.size() + bytes.size() > maxBytes)
                flush();
            chunk += bytes;
            i += length - 1;
        }
    };
    qsizetype start = 0;
    while (start < text.size()) {
        // A word and the blanks after it.
        qsizetype end = start;
        while (end < text.size() && text[end] != u' ')
            ++end;
        while (end < text.size() && text[end] == u' ')
            ++end;
        const QString word = text.mid(start, end - start);
        const qsizetype size = word.toUtf8().size();
        if (chunk.size() + size > maxBytes)
            flush();
        if (size <= maxBytes)
            chunk += word.toUtf8();
        else
            addCharacters(word); // longer than an encoded word can hold: cut between characters
        start = end;
    }
    flush();
    return result;
}

// A text file whose bytes are all UTF-8 (ASCII included). A file too large to check is not
// given a charset it may not have.
bool isUtf8Text(const QString& path)
{
    constexpr qint64 MaxChecked = 16 * 1024 * 1024;
    const WholeFile::Result file = WholeFile::read(path, MaxChecked);
    if (!file.ok())
        return false;
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString decoded = utf8.decode(file.bytes);
    return !utf8.hasError();
}

bool needsQuoting(const QString& name)
{
    static const QString specials = QStringLiteral("()<>[]:;@\\,.\"");
    if (name.startsWith(u'-'))
        return true; // never taken for an option by the program it is handed to
    for (const QChar c : name) {
        if (specials.contains(c))
            return true;
    }
    return false;
}

QString quoted(const QString& text)
{
    QString q = text;
    q.replace(u'\\', QStringLiteral("\\\\"));
    q.replace(u'"', QStringLiteral("\\\""));
    return u'"' + q + u'"';
}

} // namespace

QByteArray encodeText(const QString& text, qsizetype used)
{
    const QString line = oneLine(text);
    if (isPlainAscii(line))
        return line.toLatin1();
    return encodedWords(line, used);
}

QByteArray mailbox(const QString& name, const QByteArray& address, qsizetype used)
{
    const QString line = oneLine(name).trimmed();
    if (line.isEmpty())
        return address;
    QByteArray phrase;
    if (!isPlainAscii(line))
        phrase = encodedWords(line, used);
    else if (needsQuoting(line))
        phrase = quoted(line).toLatin1();
    else
        phrase = line.toLatin1();
    // Folding before the address keeps a long encoded name and its address on lines of their own.
    const qsizetype lastLine = phrase.contains('\n') ? phrase.size() - phrase.lastIndexOf('\n') : used + phrase.size();
    return phrase + (lastLine + address.size() > 60 ? "\r\n <" : " <") + address + '>';
}

QString mailboxText(const QString& name, const QString& address)
{
    const QString line = oneLine(name).trimmed();
    if (line.isEmpty())
        return address;
    return (needsQuoting(line) ? quoted(line) : line) + QStringLiteral(" <") + address + u'>';
}

QByteArray normalizeAddress(const QString& address)
{
    const QString text = address.trimmed();
    const qsizetype at = text.lastIndexOf(u'@');
    if (at <= 0 || at == text.size() - 1 || text.startsWith(u'-'))
        return {};
    const QString local = text.left(at);
    static const QString forbidden = QStringLiteral("()<>[]:;@\\,\"");
    for (const QChar c : local) {
        if (c.unicode() <= 0x20 || c.unicode() >= 0x7f || forbidden.contains(c))
            return {};
    }
    const QString domainText = text.mid(at + 1);
    for (const QChar c : domainText) {
        if (c.unicode() <= 0x20 || c.unicode() == 0x7f || forbidden.contains(c))
            return {};
    }
    const QByteArray domain = QUrl::toAce(domainText, QUrl::IgnoreIDNWhitelist);
    if (domain.isEmpty())
        return {};
    for (const char c : domain) {
        if (!(QChar::isLetterOrNumber(uchar(c)) || c == '-' || c == '.'))
            return {};
    }
    return local.toLatin1() + '@' + domain;
}

QByteArray attachmentDisposition(const QString& fileName)
{
    const QString name = oneLine(fileName);
    if (isPlainAscii(name))
        return "attachment; filename=" + quoted(name).toLatin1();
    // RFC 2231: the characters outside attr-char are percent-encoded UTF-8 bytes.
    const QByteArray bytes = name.toUtf8();
    QByteArray value;
    for (const char c : bytes) {
        const uchar u = uchar(c);
        const bool plain = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9')
                           || QByteArrayView("!#$&+-.^_`|~").contains(c);
        if (plain) {
            value += c;
        } else {
            value += '%';
            value += QByteArray::number(u, 16).toUpper().rightJustified(2, '0');
        }
    }
    return "attachment; filename*=UTF-8''" + value;
}

QByteArray attachmentContentType(const QString& path)
{
    const QString type = QMimeDatabase().mimeTypeForFile(path).name();
    const QString name = oneLine(QFileInfo(path).fileName());
    const QByteArray encodedName = isPlainAscii(name) ? quoted(name).toLatin1() : '"' + encodedWords(name) + '"';
    QByteArray value = type.isEmpty() ? QByteArray("application/octet-stream") : type.toLatin1();
    // Without a charset a text is read as US-ASCII, and its accented letters come out wrong.
    if (type.startsWith(u"text/") && isUtf8Text(path))
        value += "; charset=utf-8";
    return value + "; name=" + encodedName;
}

QByteArray date(const QDateTime& when)
{
    return when.toString(Qt::RFC2822Date).toLatin1();
}

QByteArray messageId(const QByteArray& senderAddress)
{
    const qsizetype at = senderAddress.lastIndexOf('@');
    const QByteArray domain = at >= 0 ? senderAddress.mid(at + 1) : QByteArray("localhost");
    return '<' + QUuid::createUuid().toByteArray(QUuid::WithoutBraces) + '@' + domain + '>';
}

QByteArray crlfText(const QString& text)
{
    QString t = text;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(u'\r', u'\n');
    t.replace(u'\n', QStringLiteral("\r\n"));
    return t.toUtf8();
}

} // namespace MailHeaders
