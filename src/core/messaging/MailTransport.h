#pragma once

#include "messaging/MailMessage.h"

#include <QList>
#include <QString>

// A recipient the mail system would not take; the message still went to the others.
struct RefusedRecipient
{
    QString address;
    QString reason; // the server's reply, cleaned for display

    bool operator==(const RefusedRecipient&) const = default;
};

// What became of one message handed to a mail system.
struct MailDelivery
{
    enum class Failure
    {
        None,
        Refused,     // the server answered with a refusal (MAIL FROM, every RCPT, DATA)
        Login,       // the server refused the user name or the password
        Unreachable, // no connection could be made to the server
        Timeout,     // the server stayed silent longer than the time allowed, at any step
        Connection,  // the connection broke before the server took the message
        Security,    // the secure connection could not be set up or verified
        Cancelled,   // given up at the user's request
        Local        // the message could not be built or handed over here
    };

    bool accepted = false; // the mail system took the message for at least one recipient
    Failure failure = Failure::None;
    QString error;                   // the cause, for the user; empty when accepted
    QList<RefusedRecipient> refused; // left out of an accepted message, or all of a refused one

    static MailDelivery failed(Failure failure, const QString& error)
    {
        MailDelivery d;
        d.failure = failure;
        d.error = error;
        return d;
    }
};

// Hands one message at a time to a mail system. A mailing calls deliver once per message, from
// one thread at a time (not necessarily the thread that made the transport).
class MailTransport
{
public:
    virtual ~MailTransport() = default;
    virtual MailDelivery deliver(const MailMessage& message) = 0;
    // May be called from any thread while deliver runs: the message on its way is given up at
    // once and fails as Cancelled. A transport that cannot cut a message short finishes it.
    virtual void abort() {}

    // True when the mail system took the message for every recipient; otherwise false with the
    // reason in error (a refused recipient is named there, the message having gone to the others).
    bool send(const MailMessage& message, QString& error);
};

// Who the messages come from.
struct MailSender
{
    QString address;
    QString name;
};

namespace MailText {
// Text that came from a server or another program, made fit to show: no control character, no
// direction override, on one line, and cut when it runs on.
QString clean(const QString& text, qsizetype maxLength = 400);
QString clean(const QByteArray& bytes, qsizetype maxLength = 400);
} // namespace MailText
