#pragma once

class CommandRegistry;

// The document commands of the "&Fichier" menu: new, open, save, save as, the recent files,
// including a 2.x file and importing a 1.0 file.
namespace DocumentFeature {
void registerCommands(CommandRegistry& registry);
}
