#pragma once

#include "data/CAbonne.h"
#include "editing/CEditionAdresseDlg.h"

class QWidget;
struct EditingContext;

// One call per sub-item command: each opens its editor under the modal guard and changes the
// record only on OK. The add functions check the contact's limit first (with its message) and
// append the new record at the end of its array; they return true when something was added.
namespace SubItemDialogs {

bool addPhone(QWidget* parent, CAbonne& contact, const EditingContext& context);
bool editPhone(QWidget* parent, CTelephone& phone, const EditingContext& context);

// The first-line suggestions come from owner (the contact editor passes its controls' texts).
bool addAddress(QWidget* parent, CAbonne& contact, const EditingContext& context,
                const CEditionAdresseDlg::Owner& owner);
bool editAddress(QWidget* parent, CAdresse& address, const EditingContext& context,
                 const CEditionAdresseDlg::Owner& owner);
CEditionAdresseDlg::Owner ownerOf(const CAbonne& contact);

bool addDate(QWidget* parent, CAbonne& contact, const EditingContext& context);
bool editDate(QWidget* parent, CDateNaissance& date, const EditingContext& context);
bool addAlarm(QWidget* parent, CAbonne& contact, const EditingContext& context);
bool editAlarm(QWidget* parent, CAlarme& alarm, const EditingContext& context);

// The key tab's "Ajouter...": refuses with 1043 at 1000 keys, asks the title, inserts the key at
// its sorted place. Returns its index, -1 when nothing was added.
int addKey(QWidget* parent, CAbonne& contact);
// "Renommer...": asks the new title and moves the key to its sorted place; its index, or -1.
int renameKey(QWidget* parent, CAbonne& contact, int index);
// "Supprimer": asks 1044; on Yes removes the key and returns true with selectIndex set to the
// entry to select (-1 when none is left).
bool deleteKey(QWidget* parent, CAbonne& contact, int index, int& selectIndex);

} // namespace SubItemDialogs
