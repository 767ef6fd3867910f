#pragma once

#include "data/CAbonne.h"

#include <QList>

class ContactDocument;
class SettingsStore;

// Creating, correcting and deleting contacts while the array stays sorted by name, then first
// name. Operations that can be refused return the number of the text to show (0 when allowed).
namespace ContactEditing {

// 1025 when the document already holds 20000 contacts; checked before the editor opens.
int checkCanAddContact(const ContactDocument& document);

// A contact for the editor: default photo from "DefaultPhotoAbonne", the bit of the list
// selected in the main window (0 for all contacts), the search mark while the search is open.
CAbonne newContact(const SettingsStore& settings, quint64 selectedListBit, bool searchOpen);

// Inserts at the sorted place and returns the index; -1 (nothing inserted) when full.
int addContact(ContactDocument& document, const CAbonne& contact);
// Removes the contact at index and inserts the new version at its sorted place; returns its
// new index, or -1 when index is not a contact.
int replaceContact(ContactDocument& document, int index, const CAbonne& contact);

// Deletes the contacts at these array indices, from the highest down, and returns the index to
// make current: the one that was current, clamped to the last remaining contact (-1 if none).
int removeContacts(ContactDocument& document, const QList<int>& indices, int currentIndex);

} // namespace ContactEditing
