/*
 * Picks a message's recipients of one role, in the order they were listed.
 */
#include "messaging/MailMessage.h"

QList<MailRecipient> MailMessage::recipientsWithRole(MailRecipient::Role role) const
{
    QList<MailRecipient> found;
    for (const MailRecipient& r : recipients) {
        if (r.role == role)
            found.append(r);
    }
    return found;
}
