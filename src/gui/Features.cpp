#include "Features.h"

#include "document/DocumentFeature.h"
#include "editing/EditingFeature.h"
#include "preferences/PreferencesFeature.h"
#include "reminders/ReminderFeature.h"
#include "search/SearchFeature.h"

void registerAllFeatures(CommandRegistry& registry)
{
    DocumentFeature::registerCommands(registry);
    EditingFeature::registerCommands(registry);
    SubItemFeature::registerCommands(registry);
    SearchFeature::registerCommands(registry);
    ReminderFeature::registerCommands(registry);
    PreferencesFeature::registerCommands(registry);
}
