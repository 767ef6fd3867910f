/*
 * Adds the sync command to the Tools menu. Its handler takes the window's document from memory to
 * disk, lets the dialog sync that file, then loads the file back into the session. Each step
 * returns early when it can't go on, so the dialog sees only a document with a path and no unsaved
 * edits.
 */
#include "sync/SyncFeature.h"

#include "app/SettingsStore.h"
#include "app/StringTable.h"
#include "common/CommandHost.h"
#include "common/CommandRegistry.h"
#include "common/MessageBoxes.h"
#include "common/ModalGuard.h"
#include "interchange/CountryLookup.h"
#include "sync/CardDavSync.h"
#include "sync/SyncDialog.h"
#include "telephony/CallerLocation.h"

namespace SyncFeature {

void registerCommands(CommandRegistry& registry)
{
    const CommandDef def{SyncCommand, StringTable::text(20310), QString(), QString(), CommandRule::Always, false};
    registry.addExtra(def, {{MenuId::Tools, 0}}, [](CommandHost& host) {
        DocumentSession& session = host.session();
        // The sync works on the file: the window's document must be on disk, as it is now.
        if (session.document().path.isEmpty()) {
            MessageBoxes::warn(host.dialogParent(), 20329);
            return;
        }
        // A save that ends in anything but Done stops the command, since the sync would miss those
        // edits.
        if (session.document().modified && session.save() != DocumentSession::Outcome::Done)
            return;
        const QString path = session.document().path;
        VcardImportContext context;
        context.countries = CountryLookup::fromTable(host.countries());
        context.defaultEnvelopeFormat = host.settings().setting(QStringLiteral("DefaultEnveloppeAdr"), QString());
        // Declared outside the block, so the dialog is gone before the file is opened again.
        bool changed = false;
        {
            SyncDialog dialog(path, host.settings(), context, host.dialogParent());
            const qint32 home = CallerLocation::current(host.settings()).countryId;
            // A home country of 0 means none is known, and the default stands in.
            dialog.setCountries(&host.countries(), home != 0 ? home : CardDavSync::DefaultHomeCountry);
            ModalGuard::exec(dialog);
            changed = dialog.fileChanged();
        }
        if (changed && session.openFile(path, false) == DocumentSession::Outcome::Done)
            host.changed(CommandHost::Change::Contacts, -1, false);
    });
}

} // namespace SyncFeature
