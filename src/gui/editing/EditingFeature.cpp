/*
 * Binds the contact and list commands to the registry. Each handler takes what it needs from the
 * host, runs the command under a modal guard, and reports a contacts change to the host only when
 * the command says something happened.
 */
#include "editing/EditingFeature.h"

#include "common/CommandHost.h"
#include "common/CommandRegistry.h"
#include "common/ModalGuard.h"
#include "editing/ContactCommands.h"
#include "editing/ListCommands.h"

namespace EditingFeature {

EditingContext contextOf(CommandHost& host)
{
    // The envelope formats and picture folder are left empty. The result refers to the host's
    // settings and country table, so it must not outlive them.
    return EditingContext{host.settings(), &host.countries(), {}, {}};
}

void registerCommands(CommandRegistry& registry)
{
    // While the editor is open its lists dialog may change the lists: the window shows them.
    auto listsChanged = [](CommandHost& host) {
        // The returned function keeps a reference to the host and reads the current contact when
        // it is called, not when it is made.
        return [&host] { host.changed(CommandHost::Change::Contacts, host.state().current, false); };
    };
    registry.add(Cmd::NewContact, [listsChanged](CommandHost& host) {
        // A copy of the state taken before the editor opens: the new contact gets the list and
        // search mark in force when the command started.
        const CommandState state = host.state();
        ModalGuard::Scope guard;
        const int index = ContactCommands::newContact(host.dialogParent(), host.document(), contextOf(host),
                                                      state.listBit, state.view == ContactView::Search,
                                                      listsChanged(host));
        if (index >= 0)
            host.changed(CommandHost::Change::Contacts, index);
    });
    registry.add(Cmd::EditContact, [listsChanged](CommandHost& host) {
        ModalGuard::Scope guard;
        const int index = ContactCommands::correctContact(host.dialogParent(), host.document(), host.state().current,
                                                          contextOf(host), listsChanged(host));
        if (index >= 0)
            host.changed(CommandHost::Change::Contacts, index);
    });
    registry.add(Cmd::DeleteContacts, [](CommandHost& host) {
        const CommandState state = host.state();
        // A separate variable, because deleteContacts replaces it with the index to make current
        // after the removal.
        int current = state.current;
        ModalGuard::Scope guard;
        if (ContactCommands::deleteContacts(host.dialogParent(), host.document(), state.selectedContacts, current))
            host.changed(CommandHost::Change::Contacts, current);
    });
    registry.add(Cmd::ManageLists, [](CommandHost& host) {
        // Read before the dialog runs, so the contact current at the start is the one reported
        // afterwards.
        const int current = host.state().current;
        ModalGuard::Scope guard;
        if (ListCommands::manageLists(host.dialogParent(), host.document()))
            host.changed(CommandHost::Change::Contacts, current);
    });
}

} // namespace EditingFeature
