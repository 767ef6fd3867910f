#include "data/ContactDocument.h"

#include "data/Collation.h"
#include "data/Limits.h"

#include <QCollatorSortKey>

#include <algorithm>
#include <vector>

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

void ContactDocument::insertContacts(QList<CAbonne> added)
{
    if (added.isEmpty())
        return;
    if (added.size() == 1) {
        insertContact(added.front());
        return;
    }
    // The new contacts are ordered by sort keys, one collation of each name instead of one per
    // comparison; the stable sort keeps equal contacts in their given order.
    struct Key
    {
        QCollatorSortKey name;
        QCollatorSortKey firstName;
        qsizetype index;
    };
    std::vector<Key> keys;
    keys.reserve(static_cast<size_t>(added.size()));
    for (qsizetype i = 0; i < added.size(); ++i)
        keys.push_back({Collation::sortKey(added[i].name), Collation::sortKey(added[i].firstName), i});
    std::stable_sort(keys.begin(), keys.end(), [](const Key& a, const Key& b) {
        const int byName = a.name.compare(b.name);
        return byName != 0 ? byName < 0 : a.firstName.compare(b.firstName) < 0;
    });
    QList<CAbonne> sorted;
    sorted.reserve(added.size());
    for (const Key& key : keys)
        sorted.append(std::move(added[key.index]));
    if (contacts.isEmpty()) {
        contacts = std::move(sorted);
        return;
    }
    // On a tie the contact already there comes first, as each new one goes after its equals.
    QList<CAbonne> merged;
    merged.reserve(contacts.size() + sorted.size());
    std::merge(std::make_move_iterator(contacts.begin()), std::make_move_iterator(contacts.end()),
               std::make_move_iterator(sorted.begin()), std::make_move_iterator(sorted.end()),
               std::back_inserter(merged), [](const CAbonne& a, const CAbonne& b) {
                   return Collation::compareNames(a.name, a.firstName, b.name, b.firstName) < 0;
               });
    contacts = std::move(merged);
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
