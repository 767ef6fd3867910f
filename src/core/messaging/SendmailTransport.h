#pragma once

#include "messaging/MailTransport.h"

#include <QString>

#include <atomic>

// Hands each message to the local mail system's sendmail program: the recipients as arguments
// after "--", the finished message on its input. The recipients are never read from the
// headers (-t), so a Bcc recipient is only ever in the envelope, whatever the mail system.
class SendmailTransport : public MailTransport
{
public:
    static constexpr auto DefaultProgram = "/usr/sbin/sendmail";

    explicit SendmailTransport(const MailSender& sender, const QString& program = QString::fromLatin1(DefaultProgram));

    MailDelivery deliver(const MailMessage& message) override;
    void abort() override;

private:
    std::atomic<bool> m_aborted{false};
    std::atomic<qint64> m_pid{0};
    MailSender m_sender;
    QString m_program;
};
