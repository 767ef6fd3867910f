/*
 * Registers the commands and double clicks that add, edit, delete, move or toggle the phones,
 * addresses, dates and alarms of the contact on show, and the commands for its keys. Handlers read
 * a CommandState from the host, turn state.shown into a contact pointer and, for the list
 * commands, pick the array from the active tab and sub-list. The dialogs and SubItemEditing change
 * the record in place. The handler then reports it through host.changed with the resulting row or
 * key index, and reports nothing when the record stayed as it was.
 */
#include "common/CommandHost.h"
#include "common/CommandRegistry.h"
#include "editing/EditingFeature.h"
#include "common/MessageBoxes.h"
#include "editing/SubItemDialogs.h"
#include "editing/SubItemEditing.h"

#include <QClipboard>
#include <QGuiApplication>

namespace SubItemFeature {

namespace {

using Change = CommandHost::Change;

// Gives null when the index falls outside the document's contacts, so callers must test the
// result: with 3 contacts, shown = 3 and shown = -1 both give null. The pointer aims into the
// document's own list, so an edit made through it changes the document directly.
CAbonne* shownContact(CommandHost& host, const CommandState& state)
{
    auto& contacts = host.document().contacts;
    return state.shown >= 0 && state.shown < contacts.size() ? &contacts[state.shown] : nullptr;
}

// The sub-list counts only on the phones, addresses and alarms tabs. On another tab the answer is
// None even if state.subList still names a list, which makes add, edit, delete and move do nothing
// there. Dates have no tab of their own in this test: they are reached when subList says Dates on
// one of the three.
SubList subListOf(const CommandState& state)
{
    const bool subTab = state.tab == CommandState::TabPhones || state.tab == CommandState::TabAddresses
                        || state.tab == CommandState::TabAlarms;
    return subTab ? state.subList : SubList::None;
}

// After an append this is the new record's row: 4 phones before, 5 after, row 4. An empty list
// gives -1.
template <typename T>
int lastRow(const QList<T>& items)
{
    return int(items.size()) - 1;
}

void addSubItem(CommandHost& host)
{
    const CommandState state = host.state();
    CAbonne* contact = shownContact(host, state);
    if (!contact)
        return;
    const EditingContext context = EditingFeature::contextOf(host);
    QWidget* parent = host.dialogParent();
    bool added = false;
    int last = -1;
    switch (subListOf(state)) {
    case SubList::Phones:
        // The append happens inside the call, so last must be read after it, here and in the other
        // cases. When the call returns false, last is merely the old final row and goes unused.
        added = SubItemDialogs::addPhone(parent, *contact, context);
        last = lastRow(contact->phones);
        break;
    case SubList::Addresses:
        added = SubItemDialogs::addAddress(parent, *contact, context, SubItemDialogs::ownerOf(*contact));
        last = lastRow(contact->addresses);
        break;
    case SubList::Dates:
        added = SubItemDialogs::addDate(parent, *contact, context);
        last = lastRow(contact->dates);
        break;
    case SubList::Alarms:
        added = SubItemDialogs::addAlarm(parent, *contact, context);
        last = lastRow(contact->alarms);
        break;
    case SubList::None:
        return;
    }
    if (added)
        host.changed(Change::SubItems, last);
}

// Works on the focused row alone, whatever else is selected. The double clicks on editing columns
// also end up here, through Cmd::EditSubItem.
void editSubItem(CommandHost& host)
{
    const CommandState state = host.state();
    CAbonne* contact = shownContact(host, state);
    const int row = state.subFocused;
    if (!contact || row < 0)
        return;
    const EditingContext context = EditingFeature::contextOf(host);
    QWidget* parent = host.dialogParent();
    bool edited = false;
    switch (subListOf(state)) {
    case SubList::Phones:
        // The row comes from the view state and the size from the record, so each case compares
        // the two before indexing. With 2 phones, row 2 opens nothing and edited stays false.
        if (row < contact->phones.size())
            edited = SubItemDialogs::editPhone(parent, contact->phones[row], context);
        break;
    case SubList::Addresses:
        if (row < contact->addresses.size())
            edited = SubItemDialogs::editAddress(parent, contact->addresses[row], context,
                                                 SubItemDialogs::ownerOf(*contact));
        break;
    case SubList::Dates:
        if (row < contact->dates.size())
            edited = SubItemDialogs::editDate(parent, contact->dates[row], context);
        break;
    case SubList::Alarms:
        if (row < contact->alarms.size())
            edited = SubItemDialogs::editAlarm(parent, contact->alarms[row], context);
        break;
    case SubList::None:
        break;
    }
    if (edited)
        host.changed(Change::SubItems, row);
}

// Deletes the selected rows after a single question. The first lookup only decides whether to ask
// and keeps no pointer, because the contact is fetched again from a new state once the answer is
// in.
void deleteSubItems(CommandHost& host)
{
    const CommandState state = host.state();
    const SubList kind = subListOf(state);
    // The rows of these lists are always in array order.
    const QList<int> rows = state.subSelected;
    if (!shownContact(host, state) || kind == SubList::None || rows.isEmpty())
        return;
    // Each kind of record has its own question text. None was turned away above, so the last
    // branch serves the alarms.
    const int question = kind == SubList::Phones      ? 1047
                         : kind == SubList::Addresses ? 1050
                         : kind == SubList::Dates     ? 1134
                                                      : 1135;
    if (!MessageBoxes::ask(host.dialogParent(), question))
        return;
    // The question may have let the contact go; look again.
    CAbonne* contact = shownContact(host, host.state());
    if (!contact)
        return;
    switch (kind) {
    case SubList::Phones:
        SubItemEditing::removeRows(contact->phones, rows);
        break;
    case SubList::Addresses:
        SubItemEditing::removeRows(contact->addresses, rows);
        break;
    case SubList::Dates:
        SubItemEditing::removeRows(contact->dates, rows);
        break;
    case SubList::Alarms:
        SubItemEditing::removeRows(contact->alarms, rows);
        break;
    case SubList::None:
        return;
    }
    // The removed rows leave no row to name, hence -1.
    host.changed(Change::SubItems, -1);
}

void moveSubItem(CommandHost& host, bool up)
{
    const CommandState state = host.state();
    CAbonne* contact = shownContact(host, state);
    if (!contact)
        return;
    const int row = state.subFocused;
    // Generic because each list holds another record type. The helpers answer with an index, and a
    // negative one means nothing moved.
    auto move = [row, up](auto& items) {
        return up ? SubItemEditing::moveUp(items, row) : SubItemEditing::moveDown(items, row);
    };
    int moved = -1;
    switch (subListOf(state)) {
    case SubList::Phones:
        moved = move(contact->phones);
        break;
    case SubList::Addresses:
        moved = move(contact->addresses);
        break;
    case SubList::Dates:
        moved = move(contact->dates);
        break;
    case SubList::Alarms:
        moved = move(contact->alarms);
        break;
    case SubList::None:
        break;
    }
    // Reporting the new index, not the old row, lets the host follow the record. On a tab without
    // a sub-list moved is still -1, so nothing is reported.
    if (moved >= 0)
        host.changed(Change::SubItems, moved);
}

// The double clicks that change one field in place; the editing columns run 40005. The calling
// columns (phones 1 and 4, addresses 1 and 4) belong to the telephony and mail commands.
void registerDoubleClicks(CommandRegistry& registry)
{
    // The handler outlives the contact on show, so it looks the contact up at each click and
    // checks the row against that contact's list.
    registry.setDoubleClick(SubList::Phones, [](CommandHost& host, int row, int column) {
        CAbonne* contact = shownContact(host, host.state());
        if (!contact || row < 0 || row >= contact->phones.size())
            return;
        CTelephone& phone = contact->phones[row];
        if (column == 2) {
            // Any non-zero flag counts as set: a stored 5 becomes 0, and the next double click
            // makes it 1.
            phone.printFlag = phone.printFlag ? 0 : 1;
            host.changed(Change::SubItems, row);
        } else if (column == 3) {
            // A false result skips the report, so a click that cycles nothing is not announced as
            // a change.
            if (SubItemEditing::cycleNumberingRule(phone))
                host.changed(Change::SubItems, row);
        } else if (column == 1 || column == 4) {
            host.runCommand(Cmd::Call);
        } else if (column >= 5 && column <= 7) {
            // The command takes its row from state.subFocused, not from this handler's row, so it
            // relies on the double-clicked row being the focused one.
            host.runCommand(Cmd::EditSubItem);
        }
    });
    registry.setDoubleClick(SubList::Addresses, [](CommandHost& host, int row, int column) {
        CAbonne* contact = shownContact(host, host.state());
        if (!contact || row < 0 || row >= contact->addresses.size())
            return;
        CAdresse& address = contact->addresses[row];
        if (column == 2) {
            address.printFlag = address.printFlag ? 0 : 1;
            host.changed(Change::SubItems, row);
        } else if (column == 3) {
            if (SubItemEditing::cycleCountryColumn(address))
                host.changed(Change::SubItems, row);
        } else if (column == 5 || column == 6) {
            host.runCommand(Cmd::EditSubItem);
        }
    });
    registry.setDoubleClick(SubList::Dates, [](CommandHost& host, int row, int column) {
        CAbonne* contact = shownContact(host, host.state());
        if (!contact || row < 0 || row >= contact->dates.size())
            return;
        // Dates have their in-place flag in column 4, where phones and addresses have it in column
        // 2.
        if (column == 4) {
            CDateNaissance& date = contact->dates[row];
            date.warnFlag = date.warnFlag ? 0 : 1;
            host.changed(Change::SubItems, row);
        } else if (column == 3 || column == 5 || column == 6) {
            host.runCommand(Cmd::EditSubItem);
        }
    });
    // No alarm field is changed in place; the contact is looked up only to reject a row out of
    // range.
    registry.setDoubleClick(SubList::Alarms, [](CommandHost& host, int row, int column) {
        CAbonne* contact = shownContact(host, host.state());
        if (!contact || row < 0 || row >= contact->alarms.size())
            return;
        if (column == 2 || column == 3)
            host.runCommand(Cmd::EditSubItem);
    });
}

// Rename, delete and copy work on state.keyIndex, not on the sub-item focus, and check it against
// the key list before use. Changes are reported as Change::Keys.
void registerKeys(CommandRegistry& registry)
{
    registry.add(Cmd::KeyAdd, [](CommandHost& host) {
        CAbonne* contact = shownContact(host, host.state());
        if (!contact)
            return;
        const int index = SubItemDialogs::addKey(host.dialogParent(), *contact);
        if (index >= 0)
            host.changed(Change::Keys, index);
    });
    registry.add(Cmd::KeyRename, [](CommandHost& host) {
        const CommandState state = host.state();
        CAbonne* contact = shownContact(host, state);
        if (!contact || state.keyIndex < 0 || state.keyIndex >= contact->keys.size())
            return;
        // A new title can move the key within the sorted list: renaming key 0 may return 3, and
        // that new index is the one to report.
        const int index = SubItemDialogs::renameKey(host.dialogParent(), *contact, state.keyIndex);
        if (index >= 0)
            host.changed(Change::Keys, index);
    });
    registry.add(Cmd::KeyDelete, [](CommandHost& host) {
        const CommandState state = host.state();
        CAbonne* contact = shownContact(host, state);
        if (!contact || state.keyIndex < 0 || state.keyIndex >= contact->keys.size())
            return;
        int select = -1;
        // Success is told by the return value and not by the index, unlike add and rename: select
        // is -1 when the last key has gone, and that deletion must still be reported.
        if (SubItemDialogs::deleteKey(host.dialogParent(), *contact, state.keyIndex, select))
            host.changed(Change::Keys, select);
    });
    // "--> Copier": the selected part of the secret, or all of it when nothing is selected.
    registry.add(Cmd::KeyCopy, [](CommandHost& host) {
        const CommandState state = host.state();
        CAbonne* contact = shownContact(host, state);
        if (!contact || state.keyIndex < 0 || state.keyIndex >= contact->keys.size())
            return;
        const QString text = state.keySelectedText.isEmpty() ? contact->keys[state.keyIndex].secret
                                                              : state.keySelectedText;
        // Copying leaves the record as it was, so no change is reported.
        QGuiApplication::clipboard()->setText(text);
    });
}

} // namespace

// The handlers capture nothing and receive the host on each call, so no contact or row is held
// between two commands. Up and down share one function and differ only in the flag.
void registerCommands(CommandRegistry& registry)
{
    registry.add(Cmd::NewSubItem, [](CommandHost& host) { addSubItem(host); });
    registry.add(Cmd::EditSubItem, [](CommandHost& host) { editSubItem(host); });
    registry.add(Cmd::DeleteSubItems, [](CommandHost& host) { deleteSubItems(host); });
    registry.add(Cmd::SubItemUp, [](CommandHost& host) { moveSubItem(host, true); });
    registry.add(Cmd::SubItemDown, [](CommandHost& host) { moveSubItem(host, false); });
    registerDoubleClicks(registry);
    registerKeys(registry);
}

} // namespace SubItemFeature
