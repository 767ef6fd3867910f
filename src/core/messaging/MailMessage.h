#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// One recipient of a message: its role, the name shown with the address, and the bare address.
struct MailRecipient
{
    enum Role : int { To = 0, Cc = 1, Bcc = 2 };

    Role role = To;
    QString name; // first name, a space and the name; may be empty
    QString address;

    bool operator==(const MailRecipient&) const = default;
};

// What every transport receives per message: the same subject, body and attachments for a
// whole mailing, and the recipients of this packet.
struct MailMessage
{
    QString subject;
    QString body;
    QList<MailRecipient> recipients;
    bool receiptRequested = false;
    QStringList attachments; // full paths

    QList<MailRecipient> recipientsWithRole(MailRecipient::Role role) const;
};
