#include "duplicates/DuplicatesFeature.h"

#include "app/StringTable.h"
#include "common/CommandHost.h"
#include "common/CommandRegistry.h"
#include "common/MessageBoxes.h"
#include "common/ModalGuard.h"
#include "duplicates/CDoublonsDlg.h"
#include "duplicates/MergeHistory.h"
#include "telephony/CallerLocation.h"

#include <QPointer>

#include <memory>

namespace DuplicatesFeature {

namespace {

// France when the caller's place names no country: the numbers without a prefix are French.
constexpr qint32 kDefaultHomeCountry = 250;

// The merges Ctrl+Z can undo, one history per window (each window has its own registry),
// living as long as the window: a merge done in one opening of the "Doublons" window can be
// undone from the menu after it is closed, until the file is saved.
struct History
{
    QPointer<MergeHistory> merges;

    MergeHistory& of(CommandHost& host)
    {
        if (!merges) {
            merges = new MergeHistory(host.dialogParent());
            merges->watch(host.session());
        }
        return *merges;
    }
    bool canUndo() const { return merges && merges->canUndo(); }
};

} // namespace

void registerCommands(CommandRegistry& registry)
{
    auto history = std::make_shared<History>();
    const CommandDef find{FindCommand, StringTable::text(20620), QString(), QString(), CommandRule::HasContacts, false};
    registry.addExtra(find, {{MenuId::Tools, 0}}, [history](CommandHost& host) {
        qint32 home = CallerLocation::current(host.settings()).countryId;
        if (home == 0)
            home = kDefaultHomeCountry;
        CDoublonsDlg dialog(host.document(), host.countries(), home, history->of(host), host.dialogParent());
        bool merged = false;
        QObject::connect(&dialog, &CDoublonsDlg::contactsChanged, &dialog, [&merged] { merged = true; });
        ModalGuard::exec(dialog);
        if (merged)
            host.changed(CommandHost::Change::Contacts, -1, true);
    });

    const CommandDef undo{UndoMergeCommand, StringTable::text(20622), QStringLiteral("Ctrl+Z"), QString(),
                          CommandRule::Always, false};
    registry.addExtra(
        undo, {{MenuId::Edit, 0}},
        [history](CommandHost& host) {
            if (!history->of(host).undoLast(host.document()))
                MessageBoxes::warn(host.dialogParent(), 20635);
            host.changed(CommandHost::Change::Contacts, -1, true);
        },
        [history](const CommandState&) { return history->canUndo(); });
}

} // namespace DuplicatesFeature
