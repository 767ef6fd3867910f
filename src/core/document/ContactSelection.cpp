/*
 * Turns list names, indices and the all flag into contact positions. Names become one bit mask and
 * indices one flag per contact; a single pass then merges them, which gives file order without
 * duplicates.
 */
#include "document/ContactSelection.h"

#include "data/ContactDocument.h"

ContactSelection::Result ContactSelection::resolve(const ContactDocument& document) const
{
    Result result;
    quint64 mask = 0;
    for (const QString& name : lists) {
        const int at = document.findList(name);
        if (at < 0) {
            result.error = Error::UnknownList;
            result.culprit = name;
            return result;
        }
        mask |= document.lists[at].bit;
    }
    const qsizetype count = document.contacts.size();
    // Indices 3, 1, 3 set only flags 1 and 3, so the result is 1, 3.
    QList<bool> named(count, false);
    for (const int index : indices) {
        if (index < 0 || index >= count) {
            result.error = Error::IndexOutOfRange;
            result.culprit = QString::number(index);
            return result;
        }
        named[index] = true;
    }
    for (qsizetype i = 0; i < count; ++i) {
        // A zero mask means no list was named, so membership is not tested.
        if (all || named[i] || (mask != 0 && document.contacts[i].isMemberOf(mask)))
            result.indices.append(int(i));
    }
    return result;
}

QList<int> ContactSelection::everyContact(const ContactDocument& document)
{
    QList<int> indices;
    indices.reserve(document.contacts.size());
    for (qsizetype i = 0; i < document.contacts.size(); ++i)
        indices.append(int(i));
    return indices;
}
