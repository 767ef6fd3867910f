/*
 * Supplies the handlers behind the sub-item commands, the in-place double clicks, the key buttons
 * and the search window, and registers them on the main window. A handler looks up the shown
 * contact when it runs, lets a dialog or an editing function work on one of the contact's arrays,
 * and refreshes the window if something changed. For phones, addresses, dates and alarms that last
 * step is changed(); keys go through refreshKeys instead. List rows serve directly as indexes into
 * the arrays, so the lists must show the records in array order.
 */
#include "shell/SubItemCommands.h"

#include "app/SettingsStore.h"
#include "controls/CGfxListControl.h"
#include "editing/CChercherDlg.h"
#include "editing/EditingContext.h"
#include "editing/EditingPrompts.h"
#include "editing/SearchWindow.h"
#include "editing/SubItemDialogs.h"
#include "editing/SubItemEditing.h"
#include "reminders/ReminderCommands.h"
#include "shell/CZorvikDlg.h"
#include "shell/CommandTable.h"

#include <QComboBox>

namespace SubItemCommands {

namespace {

enum class Kind { None, Phones, Addresses, Dates, Alarms };

// Tells the lists apart by pointer. A current list that is not one of the first three counts as
// the alarm list, so a further sub-item list would need its own test here.
Kind currentKind(CZorvikDlg& window)
{
    CGfxListControl* list = window.currentSubItemList();
    if (!list)
        return Kind::None;
    if (list == window.phoneList())
        return Kind::Phones;
    if (list == window.addressList())
        return Kind::Addresses;
    return list == window.dateList() ? Kind::Dates : Kind::Alarms;
}

// The pointer leads into the document's own contact list, so an edit made through it changes the
// document directly. Null covers both no shown contact (-1) and an index past the end.
CAbonne* shownContact(CZorvikDlg& window)
{
    const int index = window.shownContact();
    auto& contacts = window.document().contacts;
    return index >= 0 && index < contacts.size() ? &contacts[index] : nullptr;
}

// After a change of the shown contact's sub-items: modified (title gains its mark), the lists
// refilled, and the row that holds the record focused and scrolled into view.
void changed(CZorvikDlg& window, CGfxListControl* list, int focus)
{
    window.setModified();
    window.refreshSubItemLists();
    // The row count is read after the refill, so focus is checked against the new rows. Callers
    // pass -1 when no row is to be focused, as after a deletion.
    if (list && focus >= 0 && focus < list->rowCount()) {
        list->selectRow(focus);
        list->ensureRowVisible(focus);
    }
    // Comes last, once the rows and the focus are in their new state.
    window.updateCommandStates();
}

// Narrows the container's size to the int that the list control uses for rows.
template <typename T>
int rowCount(const QList<T>& items)
{
    return int(items.size());
}

// The tab and, on the third tab, the chosen list decide which kind of record is added. The row to
// focus is worked out after the dialog returns: an array that then holds four phones gives row 3.
// A cancelled dialog leaves added false, and the document is not marked as modified.
void addSubItem(CZorvikDlg& window, const EditingContext& context)
{
    CAbonne* contact = shownContact(window);
    if (!contact)
        return;
    bool added = false;
    int last = -1;
    switch (currentKind(window)) {
    case Kind::Phones:
        added = SubItemDialogs::addPhone(&window, *contact, context);
        last = rowCount(contact->phones) - 1;
        break;
    case Kind::Addresses:
        added = SubItemDialogs::addAddress(&window, *contact, context, SubItemDialogs::ownerOf(*contact));
        last = rowCount(contact->addresses) - 1;
        break;
    case Kind::Dates:
        added = SubItemDialogs::addDate(&window, *contact, context);
        last = rowCount(contact->dates) - 1;
        break;
    case Kind::Alarms:
        added = SubItemDialogs::addAlarm(&window, *contact, context);
        last = rowCount(contact->alarms) - 1;
        break;
    case Kind::None:
        return;
    }
    if (added)
        changed(window, window.currentSubItemList(), last);
}

void editSubItem(CZorvikDlg& window, const EditingContext& context)
{
    CAbonne* contact = shownContact(window);
    CGfxListControl* list = window.currentSubItemList();
    if (!contact || !list)
        return;
    // Editing takes the one focused row, while deleting takes the selected rows.
    const int row = list->focusedRow();
    if (row < 0)
        return;
    bool edited = false;
    switch (currentKind(window)) {
    case Kind::Phones:
        // The row comes from the control and the array from the document. A row past the end
        // leaves edited false, so nothing is opened or refreshed.
        if (row < contact->phones.size())
            edited = SubItemDialogs::editPhone(&window, contact->phones[row], context);
        break;
    case Kind::Addresses:
        if (row < contact->addresses.size())
            edited = SubItemDialogs::editAddress(&window, contact->addresses[row], context,
                                                 SubItemDialogs::ownerOf(*contact));
        break;
    case Kind::Dates:
        if (row < contact->dates.size())
            edited = SubItemDialogs::editDate(&window, contact->dates[row], context);
        break;
    case Kind::Alarms:
        if (row < contact->alarms.size())
            edited = SubItemDialogs::editAlarm(&window, contact->alarms[row], context);
        break;
    case Kind::None:
        break;
    }
    if (edited)
        changed(window, list, row);
}

// Rows and kind are both read before the question, so the deletion applies to what the user was
// asked about, whatever the current list is afterwards.
void deleteSubItems(CZorvikDlg& window)
{
    CAbonne* contact = shownContact(window);
    CGfxListControl* list = window.currentSubItemList();
    if (!contact || !list)
        return;
    // The rows of these lists are always in array order.
    const QList<int> rows = list->selectedRows();
    if (rows.isEmpty())
        return;
    const Kind kind = currentKind(window);
    // Kind::None cannot arrive here, because it stands for a null list and that case has already
    // returned. The last number therefore serves the alarms.
    const int question = kind == Kind::Phones      ? 1047
                         : kind == Kind::Addresses ? 1050
                         : kind == Kind::Dates     ? 1134
                                                   : 1135;
    if (!EditingPrompts::ask(&window, question))
        return;
    // The dialog may have let the contact go; look again.
    contact = shownContact(window);
    if (!contact)
        return;
    switch (kind) {
    case Kind::Phones:
        SubItemEditing::removeRows(contact->phones, rows);
        break;
    case Kind::Addresses:
        SubItemEditing::removeRows(contact->addresses, rows);
        break;
    case Kind::Dates:
        SubItemEditing::removeRows(contact->dates, rows);
        break;
    case Kind::Alarms:
        SubItemEditing::removeRows(contact->alarms, rows);
        break;
    case Kind::None:
        return;
    }
    // The removed rows leave nothing to focus, hence -1.
    changed(window, list, -1);
}

void moveSubItem(CZorvikDlg& window, bool up)
{
    CAbonne* contact = shownContact(window);
    CGfxListControl* list = window.currentSubItemList();
    if (!contact || !list)
        return;
    const int row = list->focusedRow();
    // Generic because the four arrays hold different record types. It returns the record's new
    // index, or a negative number when nothing moved.
    auto move = [row, up](auto& items) {
        return up ? SubItemEditing::moveUp(items, row) : SubItemEditing::moveDown(items, row);
    };
    int moved = -1;
    switch (currentKind(window)) {
    case Kind::Phones:
        moved = move(contact->phones);
        break;
    case Kind::Addresses:
        moved = move(contact->addresses);
        break;
    case Kind::Dates:
        moved = move(contact->dates);
        break;
    case Kind::Alarms:
        moved = move(contact->alarms);
        break;
    case Kind::None:
        break;
    }
    // Without a move the document stays unmodified and the lists are not refilled. Otherwise the
    // focus follows the record to its new row, so repeated commands keep moving the same one.
    if (moved >= 0)
        changed(window, list, moved);
}

// The double clicks that change one field in place; the editing columns run 40005. The calling
// columns (phones 1 and 4, addresses 1 and 4) belong to commands not handed over yet.
void connectDoubleClicks(CZorvikDlg& window)
{
    CZorvikDlg* w = &window;
    // The window is the context object of these connections, so they end when it is destroyed.
    QObject::connect(w->phoneList(), &CGfxListControl::rowDoubleClicked, w, [w](int row, int column) {
        CAbonne* contact = shownContact(*w);
        if (!contact || row < 0 || row >= contact->phones.size())
            return;
        CTelephone& phone = contact->phones[row];
        if (column == 2) {
            // Any value other than 0 counts as set and turns into 0; 0 turns into 1.
            phone.printFlag = phone.printFlag ? 0 : 1;
            changed(*w, w->phoneList(), row);
        } else if (column == 3) {
            // A false result means the rule stayed as it was, so the document is not marked as
            // modified.
            if (SubItemEditing::cycleNumberingRule(phone))
                changed(*w, w->phoneList(), row);
        } else if (column >= 5 && column <= 7) {
            // Runs the same command as the menu. The clicked row is not passed along: editSubItem
            // reads the focused row of the current list.
            w->runCommand(Cmd::EditSubItem);
        }
    });
    QObject::connect(w->addressList(), &CGfxListControl::rowDoubleClicked, w, [w](int row, int column) {
        CAbonne* contact = shownContact(*w);
        if (!contact || row < 0 || row >= contact->addresses.size())
            return;
        CAdresse& address = contact->addresses[row];
        if (column == 2) {
            address.printFlag = address.printFlag ? 0 : 1;
            changed(*w, w->addressList(), row);
        } else if (column == 3) {
            if (SubItemEditing::cycleCountryColumn(address))
                changed(*w, w->addressList(), row);
        } else if (column == 5 || column == 6) {
            w->runCommand(Cmd::EditSubItem);
        }
    });
    QObject::connect(w->dateList(), &CGfxListControl::rowDoubleClicked, w, [w](int row, int column) {
        CAbonne* contact = shownContact(*w);
        if (!contact || row < 0 || row >= contact->dates.size())
            return;
        // The columns differ from the first two lists: here the field switched in place is the
        // warning flag in column 4, and the editing columns lie on both sides of it.
        if (column == 4) {
            CDateNaissance& date = contact->dates[row];
            date.warnFlag = date.warnFlag ? 0 : 1;
            changed(*w, w->dateList(), row);
        } else if (column == 3 || column == 5 || column == 6) {
            w->runCommand(Cmd::EditSubItem);
        }
    });
    QObject::connect(w->alarmList(), &CGfxListControl::rowDoubleClicked, w, [w](int row, int column) {
        CAbonne* contact = shownContact(*w);
        if (!contact || row < 0 || row >= contact->alarms.size())
            return;
        // Alarms have no field that is switched in place, so a double click can only open the
        // editor.
        if (column == 2 || column == 3)
            w->runCommand(Cmd::EditSubItem);
    });
}

// The position in the title box is used as the index into the contact's keys, so the box must list
// them in array order. It is read anew at each click and checked against the array, since no key
// may be chosen.
void connectKeys(CZorvikDlg& window)
{
    CZorvikDlg* w = &window;
    auto add = [w] {
        CAbonne* contact = shownContact(*w);
        if (!contact)
            return;
        const int index = SubItemDialogs::addKey(w, *contact);
        // A negative index means that no key was added; otherwise the new key becomes the chosen
        // one.
        if (index >= 0) {
            w->setModified();
            w->refreshKeys(index);
        }
    };
    auto rename = [w] {
        CAbonne* contact = shownContact(*w);
        const int current = w->keyTitles()->currentIndex();
        if (!contact || current < 0 || current >= contact->keys.size())
            return;
        const int index = SubItemDialogs::renameKey(w, *contact, current);
        if (index >= 0) {
            w->setModified();
            w->refreshKeys(index);
        }
    };
    auto remove = [w] {
        CAbonne* contact = shownContact(*w);
        const int current = w->keyTitles()->currentIndex();
        if (!contact || current < 0 || current >= contact->keys.size())
            return;
        // Filled in by deleteKey with the key to choose once the deleted one is gone.
        int select = -1;
        if (SubItemDialogs::deleteKey(w, *contact, current, select)) {
            w->setModified();
            w->refreshKeys(select);
        }
    };
    window.setKeyHandlers(add, rename, remove);
}

// Creates one search window, which belongs to the main window and is opened and closed through
// toggle() and close(). The lambdas keep its plain pointer, so it must not be deleted before the
// main window.
void connectSearch(CZorvikDlg& window, SettingsStore& settings)
{
    CZorvikDlg* w = &window;
    auto* search = new SearchWindow(window.document(), settings, w);
    search->setParent(w);
    search->setCountries(&window.countries());
    auto refill = [w] {
        // Read before the refill, which rebuilds the rows, so that the same contact can be
        // selected again afterwards.
        const int current = w->currentContact();
        w->refillContactList();
        w->selectContact(current);
    };
    QObject::connect(search, &SearchWindow::opened, w, [w] { w->setSearchView(true); });
    QObject::connect(search, &SearchWindow::closed, w, [w] { w->setSearchView(false); });
    QObject::connect(search, &SearchWindow::resultsChanged, w, refill);
    window.setLeaveSearchHook([search] { search->close(); });
    window.setCommandHandler(Cmd::Search, [w, search] {
        // Hands over the data value of each row in displayed order, so the search starts from the
        // list as the user sees it.
        QList<int> listed;
        CGfxListControl* list = w->contactList();
        for (int row = 0; row < list->rowCount(); ++row)
            listed.append(int(list->itemData(row)));
        search->toggle(listed);
    });
}

} // namespace

// To be called once for a window whose lists already exist. A second call would connect the double
// clicks twice, and a print flag would go from 0 to 1 and straight back to 0. The handlers keep
// the address of the settings, which must therefore outlive them.
void connect(CZorvikDlg& window, SettingsStore& settings)
{
    CZorvikDlg* w = &window;
    SettingsStore* store = &settings;
    // Makes a new context for each run of a command, so the country table is asked for at that
    // moment and not at registration.
    auto context = [w, store] { return EditingContext{*store, &w->countries(), {}, {}}; };

    window.setCommandHandler(Cmd::NewSubItem, [w, context] { addSubItem(*w, context()); });
    window.setCommandHandler(Cmd::EditSubItem, [w, context] { editSubItem(*w, context()); });
    window.setCommandHandler(Cmd::DeleteSubItems, [w] { deleteSubItems(*w); });
    window.setCommandHandler(Cmd::SubItemUp, [w] { moveSubItem(*w, true); });
    window.setCommandHandler(Cmd::SubItemDown, [w] { moveSubItem(*w, false); });
    connectDoubleClicks(window);
    connectKeys(window);
    connectSearch(window, settings);
    window.setCommandHandler(Cmd::StartupCheck, [w, store] { ReminderCommands::verifyAtStartup(w, *store); });
}

} // namespace SubItemCommands
