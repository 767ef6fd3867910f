#pragma once

#include "messaging/MailTransport.h"

#include <QString>

struct SmtpSettings
{
    enum Security : int { StartTls = 0, Tls = 1, None = 2 };

    QString server;
    int port = 587;
    Security security = StartTls;
    QString user;   // empty: no authentication
    QString caFile; // empty: the system's certificate authorities
    MailSender sender;
    int timeoutSeconds = 60; // a server silent that long fails the message

    static int defaultPort(Security security) { return security == Tls ? 465 : 587; }
};

// Sends each message to an SMTP server through libcurl, which also builds the MIME message.
// The server's certificate is always verified; the password is held only in memory.
class SmtpTransport : public MailTransport
{
public:
    SmtpTransport(const SmtpSettings& settings, const QString& password);
    ~SmtpTransport() override;
    SmtpTransport(const SmtpTransport&) = delete;
    SmtpTransport& operator=(const SmtpTransport&) = delete;

    bool send(const MailMessage& message, QString& error) override;
    // The server refused the user name or the password (a stored password is then stale).
    static bool isLoginRefusal(const QString& error);

private:
    SmtpSettings m_settings;
    QByteArray m_password;
};
