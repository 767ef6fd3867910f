#pragma once

#include "messaging/MailTransport.h"

#include <QString>

// Opens one compose window of the user's mail program per message through xdg-email: the
// message is then the mail program's to send. xdg-email has no way to ask for a receipt.
class MailProgramTransport : public MailTransport
{
public:
    explicit MailProgramTransport(const QString& program = QStringLiteral("xdg-email"));

    MailDelivery deliver(const MailMessage& message) override;
    // The argument list handed to xdg-email for that message; empty with error set when an
    // address is not one.
    static QStringList arguments(const MailMessage& message, QString& error);

private:
    QString m_program;
};
