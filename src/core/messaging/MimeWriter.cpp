/*
 * Builds a complete MIME message in memory, as CRLF-terminated bytes. build() first checks and
 * formats the addresses, then writes the headers, then either a single quoted-printable text or a
 * multipart/mixed body with each attachment in base64. The helpers in the unnamed namespace only
 * format; the checks that can fail return false with the reason in error.
 */
#include "messaging/MimeWriter.h"

#include "messaging/MailHeaders.h"

#include <QFile>
#include <QFileInfo>
#include <QUuid>

namespace MimeWriter {

namespace {

// Recipients of one role as a header value, one mailbox per folded line.
bool addressList(const MailMessage& message, MailRecipient::Role role, QByteArray& value, QString& error)
{
    for (const MailRecipient& r : message.recipientsWithRole(role)) {
        const QByteArray address = MailHeaders::normalizeAddress(r.address);
        if (address.isEmpty()) {
            error = QStringLiteral("adresse invalide / invalid address: ") + r.address;
            return false;
        }
        if (!value.isEmpty())
            value += ",\r\n ";
        // The last argument is the width already used on the line: 4 for "To: " or "Cc: ", 1 for
        // the space that begins a folded line.
        value += MailHeaders::mailbox(r.name, address, value.isEmpty() ? 4 : 1);
    }
    return true;
}

// Cuts the base64 text into lines of at most 76 characters, each ended by CRLF. 100 bytes give 136
// characters, so one line of 76 and one of 60; empty input gives no line at all.
QByteArray base64Lines(const QByteArray& bytes)
{
    const QByteArray encoded = bytes.toBase64();
    QByteArray lines;
    lines.reserve(encoded.size() + encoded.size() / 76 * 2 + 2);
    for (qsizetype i = 0; i < encoded.size(); i += 76)
        lines += encoded.mid(i, 76) + "\r\n";
    return lines;
}

} // namespace

// Expects line ends as CRLF, which pass through unchanged. A lone CR or LF is treated as data and
// becomes =0D or =0A, and each byte of a UTF-8 character is encoded by itself, so "é" becomes
// =C3=A9.
QByteArray quotedPrintable(const QByteArray& bytes)
{
    QByteArray out;
    qsizetype lineLength = 0;
    auto put = [&](const QByteArray& piece) {
        // 75 leaves room for the "=" of a soft line break within the 76 characters a line may
        // have. The piece is tested whole, so an =XX group is never split across two lines.
        if (lineLength + piece.size() > 75) {
            out += "=\r\n";
            lineLength = 0;
        }
        out += piece;
        lineLength += piece.size();
    };
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const uchar c = uchar(bytes[i]);
        if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') {
            out += "\r\n";
            lineLength = 0;
            ++i;
            continue;
        }
        // A space or tab at the end of a line is encoded (=20 or =09), since mail systems may
        // strip trailing blanks.
        const bool atLineEnd = i + 1 == bytes.size() || bytes[i + 1] == '\r';
        const bool plain = (c >= 33 && c <= 126 && c != '=' && c != '.') || ((c == ' ' || c == '\t') && !atLineEnd)
                           || (c == '.' && lineLength > 0);
        if (plain)
            put(QByteArray(1, char(c)));
        else
            put('=' + QByteArray::number(c, 16).toUpper().rightJustified(2, '0'));
    }
    return out;
}

// bytes is assigned only just before returning true, so after a failure the caller's value is
// unchanged. An empty sender address is accepted and leaves out From; an address that is given but
// invalid is an error.
bool build(const MailMessage& message, const MailSender& sender, const QDateTime& when, QByteArray& bytes,
           QString& error)
{
    QByteArray to;
    QByteArray cc;
    if (!addressList(message, MailRecipient::To, to, error) || !addressList(message, MailRecipient::Cc, cc, error))
        return false;
    QByteArray from;
    if (!sender.address.isEmpty()) {
        from = MailHeaders::normalizeAddress(sender.address);
        if (from.isEmpty()) {
            error = QStringLiteral("adresse invalide / invalid address: ") + sender.address;
            return false;
        }
    }

    QByteArray head;
    if (!from.isEmpty())
        head += "From: " + MailHeaders::mailbox(sender.name, from, 6) + "\r\n";
    if (!to.isEmpty())
        head += "To: " + to + "\r\n";
    if (!cc.isEmpty())
        head += "Cc: " + cc + "\r\n";
    head += "Subject: " + MailHeaders::encodeText(message.subject, 9) + "\r\n";
    head += "Date: " + MailHeaders::date(when) + "\r\n";
    head += "Message-ID: " + MailHeaders::messageId(from) + "\r\n";
    // A receipt needs an address to go to, so the request is dropped when there is no From.
    if (message.receiptRequested && !from.isEmpty())
        head += "Disposition-Notification-To: " + MailHeaders::mailbox(sender.name, from, 29) + "\r\n";
    head += "MIME-Version: 1.0\r\n";

    const QByteArray textHeaders = "Content-Type: text/plain; charset=UTF-8\r\n"
                                   "Content-Transfer-Encoding: quoted-printable\r\n";
    const QByteArray text = quotedPrintable(MailHeaders::crlfText(message.body)) + "\r\n";
    if (message.attachments.isEmpty()) {
        bytes = head + textHeaders + "\r\n" + text;
        return true;
    }

    // "=_" cannot occur in quoted-printable text, where "=" is followed by two hex digits or a
    // line end, nor in base64, so no encoded part can contain the boundary.
    const QByteArray boundary = "=_" + QUuid::createUuid().toByteArray(QUuid::Id128);
    QByteArray body = "--" + boundary + "\r\n" + textHeaders + "\r\n" + text;
    for (const QString& path : message.attachments) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            error = path + QStringLiteral(": ") + file.errorString();
            return false;
        }
        const QByteArray content = file.readAll();
        // readAll() has no error return of its own; without this test, a file that failed halfway
        // would be attached cut short.
        if (file.error() != QFileDevice::NoError) {
            error = path + QStringLiteral(": ") + file.errorString();
            return false;
        }
        body += "--" + boundary + "\r\n";
        body += "Content-Type: " + MailHeaders::attachmentContentType(path) + "\r\n";
        body += "Content-Disposition: " + MailHeaders::attachmentDisposition(QFileInfo(path).fileName()) + "\r\n";
        body += "Content-Transfer-Encoding: base64\r\n\r\n";
        body += base64Lines(content);
    }
    body += "--" + boundary + "--\r\n";
    bytes = head + "Content-Type: multipart/mixed; boundary=\"" + boundary + "\"\r\n\r\n" + body;
    return true;
}

} // namespace MimeWriter
