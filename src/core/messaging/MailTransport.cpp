/*
 * Reduces a transport's detailed result to success or failure with one error text, and makes
 * foreign text fit for a single displayed line. Both clean functions end in the same filter, the
 * byte version decoding UTF-8 first.
 */
#include "messaging/MailTransport.h"

#include "messaging/SmtpTransport.h"

#include <QStringDecoder>

bool MailTransport::send(const MailMessage& message, QString& error)
{
    const MailDelivery d = deliver(message);
    if (!d.accepted) {
        error = d.error;
        // The caller of send gets no failure kind, so a login refusal has to be marked in the text
        // itself.
        if (d.failure == MailDelivery::Failure::Login)
            error = SmtpTransport::markLoginRefusal(error);
        return false;
    }
    QStringList refused;
    for (const RefusedRecipient& r : d.refused)
        refused << r.address + QStringLiteral(": ") + r.reason;
    // An accepted message with refusals still returns false, with one "address: reason" per line.
    // With no refusals this also clears any earlier error.
    error = refused.join(u'\n');
    return refused.isEmpty();
}

namespace MailText {

QString clean(const QString& text, qsizetype maxLength)
{
    QString out;
    out.reserve(qMin(text.size(), maxLength + 1));
    bool space = false;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        // C0 and C1 controls (escape sequences among them), and the marks that turn text around.
        const bool control = u < 0x20 || (u >= 0x7f && u <= 0x9f) || (u >= 0x200e && u <= 0x200f)
                             || (u >= 0x202a && u <= 0x202e) || (u >= 0x2066 && u <= 0x2069) || u == 0xfeff;
        if (control || c.isSpace()) {
            // The space is only remembered here and written before the next visible character, so
            // "a\r\n\tb" gives "a b" and none is left at either end.
            space = !out.isEmpty();
            continue;
        }
        if (space)
            out += u' ';
        space = false;
        out += c;
        if (out.size() >= maxLength) {
            out += u'…';
            break;
        }
    }
    return out;
}

QString clean(const QByteArray& bytes, qsizetype maxLength)
{
    // Servers write ASCII, sometimes UTF-8; anything else shows as replacement characters.
    QStringDecoder utf8(QStringDecoder::Utf8);
    return clean(QString(utf8.decode(bytes)), maxLength);
}

} // namespace MailText
