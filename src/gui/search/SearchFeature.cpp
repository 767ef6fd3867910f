/*
 * Ties the search window to its host by signals in both directions: opening and closing the window
 * changes the host's view, and a change of the host's view closes the window. The command
 * therefore only toggles the window and leaves the view to these connections.
 */
#include "search/SearchFeature.h"

#include "common/CommandHost.h"
#include "common/CommandRegistry.h"
#include "search/CChercherDlg.h"
#include "search/SearchWindow.h"

#include <QPointer>
#include <QWidget>
#include <memory>

namespace SearchFeature {

void registerCommands(CommandRegistry& registry)
{
    // The window is made once the host is known and lives as long as the host's window.
    auto search = std::make_shared<QPointer<SearchWindow>>();
    registry.addSetup([search](CommandHost& host) {
        QWidget* parent = host.dialogParent();
        auto* window = new SearchWindow(host.document(), host.settings(), parent);
        window->setParent(parent);
        window->setCountries(&host.countries());
        *search = window;
        CommandHost* h = &host;
        QObject::connect(window, &SearchWindow::opened, window, [h] { h->setView(ContactView::Search); });
        // When a view change is what closed the window, the host has already left the search view
        // and the test keeps it from being switched again.
        QObject::connect(window, &SearchWindow::closed, window, [h] {
            if (h->state().view == ContactView::Search)
                h->setView(ContactView::Contacts);
        });
        // The marks decide which contacts are listed, so only the contact list is refilled;
        // passing false leaves the document's modified state alone.
        QObject::connect(window, &SearchWindow::resultsChanged, window,
                         [h] { h->changed(CommandHost::Change::ContactList, h->state().current, false); });
        // Leaving the search view (a document command, say) closes the window.
        host.addViewListener([search](ContactView view) {
            if (view != ContactView::Search && *search && (*search)->isOpen())
                (*search)->close();
        });
    });
    registry.add(Cmd::Search, [search](CommandHost& host) {
        if (*search)
            (*search)->toggle(host.state().listedContacts);
    });
}

} // namespace SearchFeature
