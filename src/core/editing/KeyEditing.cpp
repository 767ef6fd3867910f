/*
 * Keeps a contact's keys ordered by title while they are added, renamed and removed. Both
 * insertion and renaming cut the title before asking placeFor for a position, so the order is
 * judged on the text that is stored.
 */
#include "editing/KeyEditing.h"

#include "data/Collation.h"
#include "data/Limits.h"

namespace KeyEditing {

namespace {

int placeFor(const QList<CSecurite>& keys, const QString& title)
{
    qsizetype i = 0;
    // Needs a list that is already sorted. Equal titles are passed over: in a, b, b, c a new b
    // goes to index 3.
    while (i < keys.size() && Collation::compare(keys[i].title, title) <= 0)
        ++i;
    return static_cast<int>(i);
}

} // namespace

int checkCanAddKey(const CAbonne& contact)
{
    return contact.keys.size() >= Limits::MaxKeys ? 1043 : 0;
}

int validateTitle(const QString& title)
{
    return title.isEmpty() ? 1042 : 0;
}

int insertKey(CAbonne& contact, const CSecurite& key)
{
    if (checkCanAddKey(contact) != 0)
        return -1;
    CSecurite copy = key;
    copy.title.truncate(Limits::MaxKeyTitleLength);
    const int at = placeFor(contact.keys, copy.title);
    contact.keys.insert(at, copy);
    return at;
}

int renameKey(CAbonne& contact, int index, const QString& title)
{
    if (index < 0 || index >= contact.keys.size())
        return -1;
    // Taken out before the search, so the position found counts only the other keys.
    CSecurite key = contact.keys.takeAt(index);
    key.title = title.left(Limits::MaxKeyTitleLength);
    const int at = placeFor(contact.keys, key.title);
    contact.keys.insert(at, key);
    return at;
}

int removeKey(CAbonne& contact, int index)
{
    if (index < 0 || index >= contact.keys.size())
        return -1;
    contact.keys.removeAt(index);
    if (contact.keys.isEmpty())
        return -1;
    return qMin(index, static_cast<int>(contact.keys.size()) - 1);
}

} // namespace KeyEditing
