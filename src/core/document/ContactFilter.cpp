/*
 * Walks the contacts once and returns the array positions of those the chosen view shows; the
 * positions hold only while the document's contacts keep their order.
 */
#include "document/ContactFilter.h"

#include "data/ContactDocument.h"
#include "reminders/ReminderStatus.h"

QList<int> ContactFilter::rows(const ContactDocument& document, const Options& options)
{
    QList<int> result;
    result.reserve(document.contacts.size());
    const auto& contacts = document.contacts;
    const QDate today = options.now.date();
    for (qsizetype i = 0; i < contacts.size(); ++i) {
        const CAbonne& c = contacts[i];
        bool shown = true;
        switch (options.view) {
        // A listBit of 0 skips the membership test, so contacts in no list appear too.
        case View::Contacts: shown = options.listBit == 0 || c.isMemberOf(options.listBit); break;
        case View::SearchResults: shown = c.searchMark != 0; break;
        case View::Alarms: shown = ReminderStatus::ContactStatus(c, today) != 0; break;
        }
        if (shown)
            result.append(static_cast<int>(i));
    }
    return result;
}
