#pragma once

#include "data/CAbonne.h"
#include "data/CListe.h"
#include "data/FileStamp.h"

#include <QList>
#include <QString>

// One open contact file in memory: its lists, its contacts kept sorted by name then first name,
// where it lives and whether it changed since it was last saved.
class ContactDocument
{
public:
    QList<CListe> lists;
    QList<CAbonne> contacts;
    QString path;        // empty for a file never saved
    QString displayName; // the name shown in the title
    bool modified = false;
    // The file as it was when read or last saved: a save over a file changed since is refused.
    FileStamp stamp;

    // Empties the document to a new, unnamed one.
    void clear();

    // Inserts a copy at its sorted place, after every contact that sorts before or equal to it;
    // returns the new index.
    int insertContact(const CAbonne& contact);
    // Inserts all of them where insertContact, called for each in turn, would put them (after
    // their equals, in their given order among themselves), with one merge.
    void insertContacts(QList<CAbonne> added);
    // Removes the contact at index and inserts the new version at its sorted place.
    int replaceContact(int index, const CAbonne& contact);
    // Removes the contacts at these indices (any order, duplicates ignored).
    void removeContacts(QList<int> indices);
    // The index where insertContact would put a contact of that name and first name.
    int insertionIndex(const QString& name, const QString& firstName) const;

    static bool isMember(const CAbonne& contact, const CListe& list) { return contact.isMemberOf(list.bit); }
    // The lowest bit no list uses; 0 when all 64 are taken.
    quint64 newListBit() const;
    // Index of the list with that name under the name comparison, or -1.
    int findList(const QString& name) const;
    // Inserts the list at its sorted place and returns its index.
    int insertList(const CListe& list);

    bool isFull() const;
};
