#include "data/ContactDocument.h"

#include "data/Collation.h"
#include "data/Limits.h"

#include <algorithm>

void ContactDocument::clear()
{
    *this = ContactDocument();
}

// The place right after the last contact that sorts before or equal to the new one. The array
// is always sorted, so a binary search finds the same place as a scan from the end, in
// logarithmic time: imports of thousands of contacts stay fast.
int ContactDocument::insertionIndex(const QString& name, const QString& firstName) const
{
    const auto it = std::upper_bound(contacts.cbegin(), contacts.cend(), 0, [&](int, const CAbonne& c) {
        return Collation::compareNames(name, firstName, c.name, c.firstName) < 0;
    });
    return static_cast<int>(it - contacts.cbegin());
}

int ContactDocument::insertContact(const CAbonne& contact)
{
    const int index = insertionIndex(contact.name, contact.firstName);
    contacts.insert(index, contact);
    return index;
}

int ContactDocument::replaceContact(int index, const CAbonne& contact)
{
    if (index >= 0 && index < contacts.size())
        contacts.removeAt(index);
    return insertContact(contact);
}

void ContactDocument::removeContacts(QList<int> indices)
{
    std::sort(indices.begin(), indices.end(), std::greater<>());
    indices.erase(std::unique(indices.begin(), indices.end()), indices.end());
    for (int index : std::as_const(indices)) {
        if (index >= 0 && index < contacts.size())
            contacts.removeAt(index);
    }
}

quint64 ContactDocument::newListBit() const
{
    quint64 used = 0;
    for (const CListe& list : lists)
        used |= list.bit;
    for (int i = 0; i < Limits::MaxLists; ++i) {
        const quint64 bit = quint64(1) << i;
        if ((used & bit) == 0)
            return bit;
    }
    return 0;
}

int ContactDocument::findList(const QString& name) const
{
    for (qsizetype i = 0; i < lists.size(); ++i) {
        if (Collation::compare(lists[i].name, name) == 0)
            return static_cast<int>(i);
    }
    return -1;
}

int ContactDocument::insertList(const CListe& list)
{
    qsizetype index = 0;
    while (index < lists.size() && Collation::compare(lists[index].name, list.name) <= 0)
        ++index;
    lists.insert(index, list);
    return static_cast<int>(index);
}

bool ContactDocument::isFull() const
{
    return contacts.size() >= Limits::MaxContacts;
}
