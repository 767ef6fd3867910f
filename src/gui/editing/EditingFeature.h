#pragma once

#include "editing/EditingContext.h"

class CommandHost;
class CommandRegistry;

// The contact, lists, sub-item and key commands of the editing dialogs.
namespace EditingFeature {

void registerCommands(CommandRegistry& registry);
// The preferences and tables the editors read, from the host's.
EditingContext contextOf(CommandHost& host);

} // namespace EditingFeature

// The sub-item commands of the first three tabs, their double clicks and the key tab's buttons.
namespace SubItemFeature {
void registerCommands(CommandRegistry& registry);
}
