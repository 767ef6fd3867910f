#pragma once

#include "messaging/MailMessage.h"

#include <QString>

// Hands one message at a time to a mail system. A mailing calls send once per message, from one
// thread at a time (not necessarily the thread that made the transport).
class MailTransport
{
public:
    virtual ~MailTransport() = default;
    // True when the mail system accepted the message; otherwise false with the reason in error.
    virtual bool send(const MailMessage& message, QString& error) = 0;
};

// Who the messages come from.
struct MailSender
{
    QString address;
    QString name;
};
