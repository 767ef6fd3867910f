#pragma once

class CommandRegistry;

// Business cards, LDIF and delimited text in and out of the open file: the export and import
// commands of the "Fichier" menu with their dialogs.
namespace InterchangeFeature {

void registerCommands(CommandRegistry& registry);

} // namespace InterchangeFeature
