#pragma once

#include "messaging/MailMessage.h"

#include <QList>
#include <QString>

class ContactDocument;

// One e-mail address of a contact as the mailing offers it.
struct MailingAddress
{
    int contact = -1; // index in the document's contact array
    int address = -1; // index in that contact's addresses
    QString name;     // first name, a space and the name (no space without a first name)
    QString email;
    QString text;     // "name <email>"

    MailRecipient recipient(MailRecipient::Role role) const { return MailRecipient{role, name, email}; }
};

namespace MailingPlan {

constexpr int MaxPacket = 20000;

// Every non-empty e-mail address of the contacts given (in the order given, addresses in each
// contact's order).
QList<MailingAddress> addresses(const ContactDocument& document, const QList<int>& contacts);
// "1/Pers.": the first address of each contact.
QList<int> firstPerContact(const QList<MailingAddress>& entries);
// "Liste imp.": the same, for the contacts on the print list only.
QList<int> firstPerPrintedContact(const QList<MailingAddress>& entries, const ContactDocument& document);

// The role prefix of a recipients list entry: texts 1157, 1158 and 1159.
QString rolePrefix(MailRecipient::Role role);

// The packet size used: the one asked for, or all recipients when that is fewer.
int packetSize(int asked, qsizetype recipients);
qsizetype messageCount(qsizetype recipients, int asked);
// The recipients of every message: up to the packet size from the list, in order, then every
// recipient of the all-messages list.
QList<QList<MailRecipient>> packets(const QList<MailRecipient>& recipients, const QList<MailRecipient>& everyMessage,
                                    int asked);
// The messages of a whole mailing.
QList<MailMessage> messages(const MailMessage& model, const QList<MailRecipient>& recipients,
                            const QList<MailRecipient>& everyMessage, int asked);

} // namespace MailingPlan
