/*
 * Creates, renames and removes the lists of a document and converts between a contact's bit mask
 * and check marks in list order. A list is known to contacts only by its bit, so renaming or
 * moving it leaves the contacts untouched, while removing it has to visit them.
 */
#include "editing/ListEditing.h"

#include "data/CAbonne.h"
#include "data/CListe.h"
#include "data/Collation.h"
#include "data/ContactDocument.h"
#include "data/Limits.h"

namespace ListEditing {

namespace {

// Index of another list (not skip) whose name compares equal, or -1.
int findOther(const ContactDocument& document, const QString& name, int skip)
{
    for (qsizetype i = 0; i < document.lists.size(); ++i) {
        if (i != skip && Collation::compare(document.lists[i].name, name) == 0)
            return static_cast<int>(i);
    }
    return -1;
}

} // namespace

int checkCanCreate(const ContactDocument& document)
{
    return document.lists.size() >= Limits::MaxLists ? 1002 : 0;
}

Result create(ContactDocument& document, const QString& name)
{
    if (const int refused = checkCanCreate(document))
        return {refused, -1};
    // Cut before the comparison: two names that differ only after the 32nd character count as the
    // same name.
    const QString cut = name.left(MaxNameLength);
    if (cut.isEmpty())
        return {1019, -1};
    if (findOther(document, cut, -1) >= 0)
        return {1108, -1};
    // A bit of 0 means none is free; a list stored with it could have no members.
    const quint64 bit = document.newListBit();
    if (bit == 0)
        return {1002, -1};
    return {0, document.insertList(CListe{cut, bit})};
}

Result rename(ContactDocument& document, int index, const QString& name)
{
    if (index < 0 || index >= document.lists.size())
        return {};
    const QString cut = name.left(MaxNameLength);
    if (cut.isEmpty())
        return {1019, index};
    // The list itself is skipped, or a change of letter case would collide with its own old name.
    if (findOther(document, cut, index) >= 0)
        return {1108, index};
    CListe list = document.lists.takeAt(index);
    list.name = cut;
    return {0, document.insertList(list)};
}

bool remove(ContactDocument& document, int index)
{
    if (index < 0 || index >= document.lists.size())
        return false;
    const quint64 bit = document.lists.takeAt(index).bit;
    // create can hand the freed bit to a new list, which would otherwise start with the old list's
    // members.
    for (CAbonne& contact : document.contacts) {
        if (contact.listsMask & bit)
            contact.listsMask &= ~bit;
    }
    return true;
}

quint64 maskOf(const QList<CListe>& lists, const QList<bool>& checked)
{
    quint64 mask = 0;
    // Bits 1, 4 and 8 with the first and third checked give 9. Lists beyond the end of checked
    // count as unchecked.
    for (qsizetype i = 0; i < lists.size() && i < checked.size(); ++i) {
        if (checked[i])
            mask |= lists[i].bit;
    }
    return mask;
}

QList<bool> membership(const QList<CListe>& lists, const CAbonne& contact)
{
    QList<bool> result;
    result.reserve(lists.size());
    for (const CListe& list : lists)
        result.append(contact.isMemberOf(list.bit));
    return result;
}

void setMembership(CAbonne& contact, const QList<CListe>& lists, const QList<bool>& checked)
{
    // The whole mask is replaced, so bits of lists not passed in are dropped too.
    contact.listsMask = maskOf(lists, checked);
}

} // namespace ListEditing
