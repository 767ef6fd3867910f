/*
 * Works out who can receive a mailing and how the recipients are cut into messages. addresses
 * flattens contacts into a list of entries; the two first-per functions return rows of that list,
 * not contact indexes. packets and messageCount both rely on packetSize, and messages puts each
 * packet into a copy of the model. Nothing is kept between calls.
 */
#include "messaging/MailingPlan.h"

#include "app/StringTable.h"
#include "data/ContactDocument.h"

namespace MailingPlan {

QList<MailingAddress> addresses(const ContactDocument& document, const QList<int>& contacts)
{
    QList<MailingAddress> entries;
    for (const int index : contacts) {
        if (index < 0 || index >= document.contacts.size())
            continue;
        const CAbonne& contact = document.contacts[index];
        const QString name = (contact.firstName.isEmpty() ? QString() : contact.firstName + u' ') + contact.name;
        for (qsizetype a = 0; a < contact.addresses.size(); ++a) {
            const CAdresse& address = contact.addresses[a];
            if (address.type != CAdresse::Email || address.text.isEmpty())
                continue;
            // Both indexes are positions in the document, not among the e-mail entries: a phone
            // number followed by an e-mail address gives address index 1.
            entries.append(MailingAddress{index, int(a), name, address.text, name + QStringLiteral(" <") + address.text + u'>'});
        }
    }
    return entries;
}

QList<int> firstPerContact(const QList<MailingAddress>& entries)
{
    QList<int> rows;
    for (qsizetype i = 0; i < entries.size(); ++i) {
        // Only neighbours are compared, so a contact's entries must stand together, as addresses
        // leaves them. Contacts 4, 4, 7, 7 give rows 0 and 2.
        if (i == 0 || entries[i].contact != entries[i - 1].contact)
            rows.append(int(i));
    }
    return rows;
}

QList<int> firstPerPrintedContact(const QList<MailingAddress>& entries, const ContactDocument& document)
{
    QList<int> rows;
    for (const int row : firstPerContact(entries)) {
        // The contact index is used unchecked, so the entries must come from this same document,
        // with its contacts unchanged since.
        if (document.contacts[entries[row].contact].printFlag != 0)
            rows.append(row);
    }
    return rows;
}

QString rolePrefix(MailRecipient::Role role)
{
    // The role's number is the offset, so Cc (1) gives text 1158. The enum values and the order of
    // the texts must stay in step.
    return StringTable::text(1157 + int(role));
}

int packetSize(int asked, qsizetype recipients)
{
    // 50 asked for 20 recipients gives 20. The floor of 1 covers an empty list and a zero or
    // negative request, and keeps the divisor and loop steps that use it positive.
    return int(qMax<qsizetype>(1, asked < recipients ? asked : recipients));
}

qsizetype messageCount(qsizetype recipients, int asked)
{
    if (recipients <= 0)
        return 0;
    const int size = packetSize(asked, recipients);
    // Rounds up: 45 recipients in packets of 20 give (45 + 19) / 20 = 3.
    return (recipients + size - 1) / size;
}

QList<QList<MailRecipient>> packets(const QList<MailRecipient>& recipients, const QList<MailRecipient>& everyMessage,
                                    int asked)
{
    QList<QList<MailRecipient>> result;
    const int size = packetSize(asked, recipients.size());
    for (qsizetype at = 0; at < recipients.size(); at += size)
        result.append(recipients.mid(at, size) + everyMessage);
    return result;
}

QList<MailMessage> messages(const MailMessage& model, const QList<MailRecipient>& recipients,
                            const QList<MailRecipient>& everyMessage, int asked)
{
    QList<MailMessage> result;
    for (const QList<MailRecipient>& packet : packets(recipients, everyMessage, asked)) {
        MailMessage m = model;
        // Replaces whatever recipients the model itself held.
        m.recipients = packet;
        result.append(m);
    }
    return result;
}

} // namespace MailingPlan
