/*
 * Connects each sub-item command to its dialog: check, run the dialog, then write the result.
 * Adding appends to the contact or inserts into its keys, while editing overwrites the caller's
 * record. Until OK the contact is not touched, so a cancel needs no undo. None of these calls
 * marks a document modified; their results tell the caller whether to do so.
 */
#include "editing/SubItemDialogs.h"

#include "app/SettingsStore.h"
#include "editing/CEditionAlarmeDlg.h"
#include "editing/CEditionDateNaissanceDlg.h"
#include "editing/CEditionTelephoneDlg.h"
#include "editing/CIntituleCleDlg.h"
#include "editing/EditingContext.h"
#include "common/MessageBoxes.h"
#include "editing/KeyEditing.h"
#include "editing/SubItemEditing.h"
#include "common/ModalGuard.h"

namespace SubItemDialogs {

namespace {

// A template, so the exact dialog type reaches ModalGuard::exec. Only an accepted dialog counts;
// closing it in another way is a cancel.
template <typename Dialog>
bool run(Dialog& dialog)
{
    return ModalGuard::exec(dialog) == QDialog::Accepted;
}

} // namespace

bool addPhone(QWidget* parent, CAbonne& contact, const EditingContext& context)
{
    // Zero means there is room; another value is the message to show. Checking first avoids
    // opening an editor whose result could not be stored.
    if (const int refusal = SubItemEditing::checkCanAddPhone(contact)) {
        MessageBoxes::warn(parent, refusal);
        return false;
    }
    CEditionTelephoneDlg dialog(SubItemEditing::newPhone(context.settings), false, context.countries, parent);
    // The short circuit matters: the phone is appended only after OK, and the caller then gets the
    // append's own result.
    return run(dialog) && SubItemEditing::appendPhone(contact, dialog.phone());
}

bool editPhone(QWidget* parent, CTelephone& phone, const EditingContext& context)
{
    CEditionTelephoneDlg dialog(phone, true, context.countries, parent);
    if (!run(dialog))
        return false;
    // Written through the caller's reference, which must stay valid for as long as the dialog is
    // open.
    phone = dialog.phone();
    return true;
}

CEditionAdresseDlg::Owner ownerOf(const CAbonne& contact)
{
    // Copies the fields in the order civility, first name, name, which must match the order of
    // Owner's members.
    return {contact.civility, contact.firstName, contact.name};
}

bool addAddress(QWidget* parent, CAbonne& contact, const EditingContext& context,
                const CEditionAdresseDlg::Owner& owner)
{
    if (const int refusal = SubItemEditing::checkCanAddAddress(contact)) {
        MessageBoxes::warn(parent, refusal);
        return false;
    }
    // The owner comes from the caller rather than from the contact, so it can hold names being
    // edited that are not stored yet.
    CEditionAdresseDlg dialog(SubItemEditing::newAddress(context.settings), false, owner, context.countries,
                              context.envelopeFormats, parent);
    return run(dialog) && SubItemEditing::appendAddress(contact, dialog.address());
}

bool editAddress(QWidget* parent, CAdresse& address, const EditingContext& context,
                 const CEditionAdresseDlg::Owner& owner)
{
    CEditionAdresseDlg dialog(address, true, owner, context.countries, context.envelopeFormats, parent);
    if (!run(dialog))
        return false;
    address = dialog.address();
    return true;
}

bool addDate(QWidget* parent, CAbonne& contact, const EditingContext& /*context*/)
{
    // Starts from a default record and, unlike phones and addresses, has no limit check first. An
    // accepted dialog therefore gives true.
    CEditionDateNaissanceDlg dialog(CDateNaissance(), false, parent);
    if (!run(dialog))
        return false;
    SubItemEditing::appendDate(contact, dialog.record());
    return true;
}

bool editDate(QWidget* parent, CDateNaissance& date, const EditingContext& /*context*/)
{
    CEditionDateNaissanceDlg dialog(date, true, parent);
    if (!run(dialog))
        return false;
    // The dialog works on its own copy, so the date changes in one step, after its checks have
    // passed.
    date = dialog.record();
    return true;
}

bool addAlarm(QWidget* parent, CAbonne& contact, const EditingContext& /*context*/)
{
    CEditionAlarmeDlg dialog(CAlarme(), false, parent);
    if (!run(dialog))
        return false;
    // As with dates, the append's result is not consulted: OK alone decides the return value.
    SubItemEditing::appendAlarm(contact, dialog.alarm());
    return true;
}

bool editAlarm(QWidget* parent, CAlarme& alarm, const EditingContext& /*context*/)
{
    CEditionAlarmeDlg dialog(alarm, true, parent);
    if (!run(dialog))
        return false;
    alarm = dialog.alarm();
    return true;
}

int addKey(QWidget* parent, CAbonne& contact)
{
    if (const int refusal = KeyEditing::checkCanAddKey(contact)) {
        MessageBoxes::warn(parent, refusal);
        return -1;
    }
    CIntituleCleDlg dialog(QString(), false, parent);
    if (!run(dialog))
        return -1;
    // Only the title is filled in; the other fields keep their CSecurite defaults. The dialog has
    // already validated the title.
    CSecurite key;
    key.title = dialog.title();
    return KeyEditing::insertKey(contact, key);
}

int renameKey(QWidget* parent, CAbonne& contact, int index)
{
    if (index < 0 || index >= contact.keys.size())
        return -1;
    CIntituleCleDlg dialog(contact.keys[index].title, true, parent);
    if (!run(dialog))
        return -1;
    // The caller should go on with the returned index instead of the one it passed; -1 means a bad
    // index or a cancel.
    return KeyEditing::renameKey(contact, index, dialog.title());
}

bool deleteKey(QWidget* parent, CAbonne& contact, int index, int& selectIndex)
{
    // The index is tested before the question, so a bad one asks nothing. selectIndex is written
    // only when the key is removed, and keeps its value otherwise.
    if (index < 0 || index >= contact.keys.size() || !MessageBoxes::ask(parent, 1044))
        return false;
    selectIndex = KeyEditing::removeKey(contact, index);
    return true;
}

} // namespace SubItemDialogs
