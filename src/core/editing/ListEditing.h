#pragma once

#include <QList>
#include <QString>

class CAbonne;
class CListe;
class ContactDocument;

// The lists of a document: at most 64, sorted by name, no two names equal under the name
// comparison, each with its own bit. Contacts refer to lists only through the bits.
namespace ListEditing {

inline constexpr int MaxNameLength = 32;

struct Result
{
    int messageId = 0; // 0 when done, else the text to show (1002, 1019, 1108)
    int index = -1;    // the list's index in the document after the change
};

// 1002 with 64 lists already; checked before the name dialog opens.
int checkCanCreate(const ContactDocument& document);

// Creates a list with the lowest free bit at its sorted place. Refused with 1002 (64 lists),
// 1019 (empty name) or 1108 (a list of that name exists). Names are cut to 32 characters.
Result create(ContactDocument& document, const QString& name);
// Renames the list and moves it to its new sorted place; its bit, so its members, stay. A change
// of letter case alone is accepted. Refused with 1019 or 1108.
Result rename(ContactDocument& document, int index, const QString& name);
// Removes the list and clears its bit from every contact; no contact is deleted.
bool remove(ContactDocument& document, int index);

// The OR of the bits of the checked lists (checked[i] for list i).
quint64 maskOf(const QList<CListe>& lists, const QList<bool>& checked);
// Which lists the contact belongs to, in list order.
QList<bool> membership(const QList<CListe>& lists, const CAbonne& contact);
// The "Listes" tab: the contact belongs exactly to the checked lists.
void setMembership(CAbonne& contact, const QList<CListe>& lists, const QList<bool>& checked);

} // namespace ListEditing
