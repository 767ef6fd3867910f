#pragma once

class CommandRegistry;

// "C&hercher..." (32800): the search window beside the main window and the search view.
namespace SearchFeature {
void registerCommands(CommandRegistry& registry);
}
