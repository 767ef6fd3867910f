#pragma once

#include "messaging/MailTransport.h"

#include <QList>
#include <QMutex>
#include <QString>

#include <atomic>

struct SmtpSettings
{
    enum Security : int { StartTls = 0, Tls = 1, None = 2 };

    QString server;
    int port = 587;
    Security security = StartTls;
    QString user;   // empty: no authentication
    QString caFile; // empty: the system's certificate authorities
    MailSender sender;
    int timeoutSeconds = 60; // a server silent that long, at any step, fails the message

    static int defaultPort(Security security) { return security == Tls ? 465 : 587; }
};

// Sends each message to an SMTP server through libcurl, which also builds the MIME message.
// The server's certificate is always verified; the password is held only in memory and never
// appears in an error. A recipient the server refuses is left out and reported; the message
// goes to the others.
class SmtpTransport : public MailTransport
{
public:
    SmtpTransport(const SmtpSettings& settings, const QString& password);
    ~SmtpTransport() override;
    SmtpTransport(const SmtpTransport&) = delete;
    SmtpTransport& operator=(const SmtpTransport&) = delete;

    MailDelivery deliver(const MailMessage& message) override;
    void abort() override;

    // The server refused the user name or the password (a stored password is then stale); for
    // the errors of MailTransport::send.
    static bool isLoginRefusal(const QString& error);
    static QString markLoginRefusal(const QString& error);

    // For libcurl's callbacks only.
    struct Exchange;
    bool isAborted() const { return m_aborted; }
    int openSocket(int family, int type, int protocol);
    void closeSocket(int socket);
    // Server text made fit to show, with the password (in any form it was sent) masked.
    QString shown(const QByteArray& serverText) const;

private:
    // What went wrong, from libcurl's result and what the server said.
    MailDelivery failureOf(int code, const Exchange& exchange, const QByteArray& curlText, void* handle) const;

    SmtpSettings m_settings;
    QByteArray m_password;
    // Once aborted, a transport sends nothing more: an abort that comes between two messages
    // is not lost.
    std::atomic<bool> m_aborted{false};
    QMutex m_socketLock; // guards m_sockets between the sending thread and abort()
    QList<int> m_sockets;
};
