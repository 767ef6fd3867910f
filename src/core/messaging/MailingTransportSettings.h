#pragma once

#include "messaging/SmtpTransport.h"

#include <QString>

#include <memory>

class MailTransport;
class SettingsStore;

// The "Envoi" choices of the mailing, kept in the settings. The SMTP password is not among
// them: it lives in the desktop's secret store.
struct MailingTransportSettings
{
    enum Kind : int { Smtp = 0, Sendmail = 1, MailProgram = 2 };

    Kind kind = Smtp;
    SmtpSettings smtp;
    QString sendmailProgram = QString::fromLatin1("/usr/sbin/sendmail");
    QString mailProgram = QStringLiteral("xdg-email");

    static MailingTransportSettings read(const SettingsStore& store);
    void write(SettingsStore& store) const;

    // The key of the SMTP password in the secret store: one per server, port and user.
    QString secretKey() const;
    // SMTP needs a password when it has a user name.
    bool needsPassword() const { return kind == Smtp && !smtp.user.isEmpty(); }
    // What is missing before anything can be sent; empty when nothing is.
    QString missing() const;

    std::unique_ptr<MailTransport> create(const QString& password) const;
};
