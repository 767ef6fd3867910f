/*
 * Creates, inserts, replaces and deletes contacts in a document, leaving each placement to
 * insertContact so that the array stays sorted. Contacts are named by their position in that
 * array, so an index taken before a change may point to another contact after it.
 */
#include "editing/ContactEditing.h"

#include "app/SettingsStore.h"
#include "data/ContactDocument.h"
#include "data/Limits.h"

#include <algorithm>

namespace ContactEditing {

int checkCanAddContact(const ContactDocument& document)
{
    return document.contacts.size() >= Limits::MaxContacts ? 1025 : 0;
}

CAbonne newContact(const SettingsStore& settings, quint64 selectedListBit, bool searchOpen)
{
    CAbonne contact;
    contact.defaultPhoto = settings.setting(QStringLiteral("DefaultPhotoAbonne"), QString());
    contact.listsMask = selectedListBit;
    contact.searchMark = searchOpen ? 1 : 0;
    return contact;
}

int addContact(ContactDocument& document, const CAbonne& contact)
{
    if (checkCanAddContact(document) != 0)
        return -1;
    return document.insertContact(contact);
}

int replaceContact(ContactDocument& document, int index, const CAbonne& contact)
{
    if (index < 0 || index >= document.contacts.size())
        return -1;
    // The old version goes first, so the returned index already fits the final array.
    document.contacts.removeAt(index);
    return document.insertContact(contact);
}

int removeContacts(ContactDocument& document, const QList<int>& indices, int currentIndex)
{
    QList<int> sorted = indices;
    // Highest first and without repeats: {2, 5, 2} removes 5, then 2. Removing 2 first would move
    // contact 5 to position 4.
    std::sort(sorted.begin(), sorted.end(), std::greater<>());
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
    for (int index : std::as_const(sorted)) {
        if (index >= 0 && index < document.contacts.size())
            document.contacts.removeAt(index);
    }
    if (document.contacts.isEmpty())
        return -1;
    return std::clamp(currentIndex, 0, static_cast<int>(document.contacts.size()) - 1);
}

} // namespace ContactEditing
