/*
 * Connects the contact and list commands to their editing dialogs. Each handler runs a dialog on
 * the window's document and, when it reports a change, passes through refresh(), which brings the
 * window up to date and marks the document modified. A cancelled dialog skips refresh().
 */
#include "shell/EditingCommands.h"

#include "controls/CGfxListControl.h"
#include "editing/ContactCommands.h"
#include "editing/EditingContext.h"
#include "editing/ListCommands.h"
#include "shell/CZorvikDlg.h"
#include "shell/CommandTable.h"
#include "shell/ModalGuard.h"
#include "shell/SubItemCommands.h"

#include <QComboBox>

namespace EditingCommands {

namespace {

quint64 selectedListBit(CZorvikDlg& window)
{
    // Entry 0 means every contact and gives 0; entry n gives the bit of list n - 1.
    const int filter = window.listFilter()->currentIndex();
    const auto& lists = window.document().lists;
    return filter > 0 && filter - 1 < lists.size() ? lists[filter - 1].bit : 0;
}

// After a change: the lists, the rows and the title show it, and the contact is selected again.
void refresh(CZorvikDlg& window, int select)
{
    // The order counts: the rows depend on the list chosen in the filter, and the contact can be
    // selected only once its row exists.
    window.refillListFilter();
    window.refillContactList();
    window.selectContact(select);
    window.session().setModified(true);
    window.updateCommandStates();
}

} // namespace

void connect(CZorvikDlg& window, SettingsStore& settings)
{
    // The handlers keep these pointers, so the window and the settings must outlive them.
    CZorvikDlg* w = &window;
    SettingsStore* store = &settings;
    auto context = [w, store] { return EditingContext{*store, &w->countries(), {}, {}}; };
    // Used while a dialog is still running: it renews the filter and the rows but neither selects
    // a contact nor marks the document modified.
    auto listsChanged = [w] {
        w->refillListFilter();
        w->refillContactList();
    };

    window.setCommandHandler(Cmd::NewContact, [w, context, listsChanged] {
        ModalGuard::Scope guard;
        const int index = ContactCommands::newContact(w, w->document(), context(), selectedListBit(*w),
                                                      w->isSearchView(), listsChanged);
        // A negative index means there is no contact to show, and the window is left as it was.
        if (index >= 0)
            refresh(*w, index);
    });
    window.setCommandHandler(Cmd::EditContact, [w, context, listsChanged] {
        ModalGuard::Scope guard;
        const int index = ContactCommands::correctContact(w, w->document(), w->currentContact(), context(),
                                                          listsChanged);
        if (index >= 0)
            refresh(*w, index);
    });
    window.setCommandHandler(Cmd::DeleteContacts, [w] {
        QList<int> selected;
        CGfxListControl* list = w->contactList();
        // Rows are turned into contact indices before the dialog opens, because the document is
        // edited by index and the rows are replaced afterwards.
        for (int row : list->selectedRows())
            selected.append(int(list->itemData(row)));
        int current = w->currentContact();
        ModalGuard::Scope guard;
        if (ContactCommands::deleteContacts(w, w->document(), selected, current))
            refresh(*w, current);
    });
    window.setCommandHandler(Cmd::ManageLists, [w] {
        const int current = w->currentContact();
        ModalGuard::Scope guard;
        if (ListCommands::manageLists(w, w->document()))
            refresh(*w, current);
    });
    // The sub-items, keys, search window and start-up check come with the same call.
    SubItemCommands::connect(window, settings);
}

} // namespace EditingCommands
