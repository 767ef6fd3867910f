#include "reminders/ReminderFeature.h"

#include "common/CommandHost.h"
#include "common/CommandRegistry.h"
#include "reminders/ReminderCommands.h"

namespace ReminderFeature {

void registerCommands(CommandRegistry& registry)
{
    registry.add(Cmd::Alarms, [](CommandHost& host) {
        host.setView(host.state().view == ContactView::Alarms ? ContactView::Contacts : ContactView::Alarms);
    });
    registry.add(Cmd::StartupCheck,
                 [](CommandHost& host) { ReminderCommands::verifyAtStartup(host.dialogParent(), host.settings()); });
}

} // namespace ReminderFeature
