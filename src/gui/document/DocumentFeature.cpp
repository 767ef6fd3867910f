#include "document/DocumentFeature.h"

#include "common/CommandHost.h"
#include "common/CommandRegistry.h"

namespace DocumentFeature {

namespace {

using O = DocumentSession::Outcome;
using Change = CommandHost::Change;

// After a command that may have replaced the document; nothing to show when it was cancelled.
void replaced(CommandHost& host, O outcome)
{
    if (outcome != O::Cancelled)
        host.changed(outcome == O::Done ? Change::DocumentOpened : Change::Document, -1, false);
}

} // namespace

void registerCommands(CommandRegistry& registry)
{
    registry.add(Cmd::FileNew, [](CommandHost& host) {
        if (host.session().newDocument() != O::Cancelled)
            host.changed(Change::Document, -1, false);
    });
    registry.add(Cmd::FileOpen, [](CommandHost& host) { replaced(host, host.session().openCommand()); });
    // A save that found the file changed on disk may have read it again at the user's word.
    registry.add(Cmd::FileSave, [](CommandHost& host) {
        if (host.session().save() == O::Reloaded)
            replaced(host, O::Done);
    });
    registry.add(Cmd::FileSaveAs, [](CommandHost& host) {
        if (host.session().saveAs() == O::Reloaded)
            replaced(host, O::Done);
    });
    registry.add(Cmd::IncludeFile, [](CommandHost& host) {
        if (host.session().includeFileCommand(host.state().listBit) == O::Done)
            host.changed(Change::ContactList, -1, false);
    });
    registry.add(Cmd::ImportVersion10, [](CommandHost& host) {
        if (host.session().importVersion10Command(host.state().listBit) == O::Done)
            host.changed(Change::ContactList, -1, false);
    });
    for (int id = Cmd::RecentFirst; id <= Cmd::RecentLast; ++id) {
        registry.add(id, [id](CommandHost& host) {
            const QStringList& recent = host.session().recentFiles();
            const int entry = id - Cmd::RecentFirst;
            if (entry < recent.size())
                replaced(host, host.session().openRecent(QString(recent[entry])));
        });
    }
}

} // namespace DocumentFeature
