#pragma once

#include "messaging/MailTransport.h"

#include <QByteArray>
#include <QDateTime>

// The bytes of a whole Internet message, for mail systems that take a finished message on their
// input (sendmail); SMTP builds its messages with libcurl instead. Bcc recipients are left out:
// they belong to the envelope only.
namespace MimeWriter {

// False, with the reason, when an attachment cannot be read or an address is not one.
bool build(const MailMessage& message, const MailSender& sender, const QDateTime& when, QByteArray& bytes,
           QString& error);

QByteArray quotedPrintable(const QByteArray& bytes);

} // namespace MimeWriter
