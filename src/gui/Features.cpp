/*
 * Hands one command registry to each feature in turn, then joins features that need one another
 * through handlers set here. Those handlers run later, with the command host they are given at
 * that time.
 */
#include "Features.h"

#include "clipboard/ClipboardFeature.h"
#include "common/CommandHost.h"
#include "document/DocumentFeature.h"
#include "duplicates/DuplicatesFeature.h"
#include "editing/EditingFeature.h"
#include "interchange/InterchangeFeature.h"
#include "media/MediaFeature.h"
#include "messaging/MessagingFeature.h"
#include "preferences/PreferencesFeature.h"
#include "printing/EnvelopeFormatsStore.h"
#include "printing/PrintingFeature.h"
#include "reminders/ReminderFeature.h"
#include "search/SearchFeature.h"
#include "sync/SyncFeature.h"
#include "telephony/TelephonyFeature.h"

// The two lambdas capture nothing, so neither keeps a reference to the registry. The first passes
// on an address that the printing feature does not handle itself; the second reloads the envelope
// formats with the host's current settings, and gives the host's dialog parent along with them.
void registerAllFeatures(CommandRegistry& registry)
{
    DocumentFeature::registerCommands(registry);
    EditingFeature::registerCommands(registry);
    SubItemFeature::registerCommands(registry);
    SearchFeature::registerCommands(registry);
    ReminderFeature::registerCommands(registry);
    TelephonyFeature::registerCommands(registry);
    MessagingFeature::registerCommands(registry);
    PrintingFeature::registerCommands(registry);
    // "&Utiliser l'adresse..." is the envelope's on a postal address and the mail feature's otherwise.
    PrintingFeature::otherAddressHandler = [](CommandHost& host, int address) { MessagingFeature::useAddress(host, address); };
    SyncFeature::registerCommands(registry);
    ClipboardFeature::registerCommands(registry);
    MediaFeature::registerCommands(registry);
    DuplicatesFeature::registerCommands(registry);
    PreferencesFeature::registerCommands(registry);
    // The preferences may name another envelope formats file: it is read again after OK.
    PreferencesFeature::addReload(
        [](CommandHost& host) { EnvelopeFormatsStore::instance().load(host.settings(), host.dialogParent()); });
    InterchangeFeature::registerCommands(registry);
}
