#include "data/ContactDocument.h"

#include "data/Collation.h"
#include "data/Limits.h"

#include <QCollatorSortKey>
#include <QHash>

#include <algorithm>
#include <cmath>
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
        const int index = insertionIndex(added.front().name, added.front().firstName);
        contacts.insert(index, std::move(added.front()));
        return;
    }
    // The new contacts are ordered by sort keys: one collation per distinct text (first names
    // and family names repeat) instead of one per comparison; the stable sort keeps equal
    // contacts in their given order.
    std::vector<QCollatorSortKey> keys;
    QHash<QString, qsizetype> keyOf;
    keyOf.reserve(added.size());
    const auto keyIndex = [&](const QString& text) {
        const auto found = keyOf.constFind(text);
        if (found != keyOf.cend())
            return *found;
        keys.push_back(Collation::sortKey(text));
        const qsizetype index = qsizetype(keys.size()) - 1;
        keyOf.insert(text, index);
        return index;
    };
    struct Entry
    {
        qsizetype name;
        qsizetype firstName;
        qsizetype source;
    };
    std::vector<Entry> order;
    order.reserve(size_t(added.size()));
    for (qsizetype i = 0; i < added.size(); ++i)
        order.push_back({keyIndex(added[i].name), keyIndex(added[i].firstName), i});
    const auto compareKeys = [&keys](qsizetype a, qsizetype b) { return a == b ? 0 : keys[size_t(a)].compare(keys[size_t(b)]); };
    std::stable_sort(order.begin(), order.end(), [&](const Entry& a, const Entry& b) {
        const int byName = compareKeys(a.name, b.name);
        return byName != 0 ? byName < 0 : compareKeys(a.firstName, b.firstName) < 0;
    });
    keyOf = {};
    keys = {};

    // The order is applied in place, cycle by cycle, rather than into a second array of the
    // same size: a large import touches half the memory.
    std::vector<qsizetype> from(order.size());
    for (size_t k = 0; k < order.size(); ++k)
        from[k] = order[k].source;
    order = {};
    for (qsizetype start = 0; start < qsizetype(from.size()); ++start) {
        if (from[size_t(start)] == start)
            continue;
        CAbonne held = std::move(added[start]);
        qsizetype at = start;
        for (;;) {
            const qsizetype source = from[size_t(at)];
            from[size_t(at)] = at;
            if (source == start) {
                added[at] = std::move(held);
                break;
            }
            added[at] = std::move(added[source]);
            at = source;
        }
    }
    if (contacts.isEmpty()) {
        contacts = std::move(added);
        return;
    }

    // Merged from the back into the grown array. On a tie the contact already there comes
    // first, as each new one goes after its equals. Few new contacts among many find their
    // places by binary search rather than by a comparison with every contact.
    const auto less = [](const CAbonne& a, const CAbonne& b) {
        return Collation::compareNames(a.name, a.firstName, b.name, b.firstName) < 0;
    };
    const qsizetype existing = contacts.size();
    const bool search = double(added.size()) * std::log2(double(existing) + 1) < double(existing);
    contacts.resize(existing + added.size());
    qsizetype last = existing - 1; // the last existing contact not yet moved
    qsizetype to = contacts.size() - 1;
    for (qsizetype j = added.size() - 1; j >= 0; --j) {
        const CAbonne& fresh = added[j];
        qsizetype firstAfter = last + 1;
        if (search) {
            firstAfter = std::upper_bound(contacts.begin(), contacts.begin() + last + 1, fresh, less) - contacts.begin();
        } else {
            while (firstAfter > 0 && less(fresh, contacts[firstAfter - 1]))
                --firstAfter;
        }
        for (qsizetype i = last; i >= firstAfter; --i)
            contacts[to--] = std::move(contacts[i]);
        last = firstAfter - 1;
        contacts[to--] = std::move(added[j]);
    }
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
