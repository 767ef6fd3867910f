#pragma once

#include <QList>
#include <functional>

class ContactDocument;
class QWidget;
struct EditingContext;

// The main window's three contact commands, one call each. They change the document only on
// OK and set its modified flag; the caller refreshes its list, selects the returned contact and
// shows the modified mark. listsChanged runs after the editor's lists management dialog, while
// the editor is still open (refresh the lists combo and the contact list there).
namespace ContactCommands {

// "&Nouvel abonné..." (32801): refuses with 1025 at 20000 contacts; the new contact belongs to
// the list selected in the main window (bit 0 for all contacts) and carries the search mark
// while the search window is open. Returns the new contact's index, -1 when nothing was added.
int newContact(QWidget* parent, ContactDocument& document, const EditingContext& context, quint64 selectedListBit,
               bool searchOpen, const std::function<void()>& listsChanged = {});

// "&Correction de l'abonné..." (32799): the contact moves to its sorted place when its name
// changed. Returns its new index, -1 when cancelled or index is not a contact.
int correctContact(QWidget* parent, ContactDocument& document, int index, const EditingContext& context,
                   const std::function<void()>& listsChanged = {});

// "&Supprimer les abonnés..." (32798): asks 1031, then deletes exactly the contacts at these array
// indices. True when deleted, with current set to the index to make current (the old one
// clamped to the last contact, -1 when none is left).
bool deleteContacts(QWidget* parent, ContactDocument& document, const QList<int>& selected, int& current);

} // namespace ContactCommands
