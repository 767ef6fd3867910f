#pragma once

class CommandRegistry;

// The photo and voice commands of the main window on its current contact, the photo dragged out
// of its frame, and the "Photo" and "Voix" menus of every contact editor.
namespace MediaFeature {

void registerCommands(CommandRegistry& registry);

} // namespace MediaFeature
