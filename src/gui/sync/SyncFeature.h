#pragma once

class CommandRegistry;

// "Synchroniser" in the Tools menu: the contact file with a CardDAV address book.
namespace SyncFeature {
// The command's id (its status prompt and tooltip are that string-table text).
inline constexpr int SyncCommand = 20311;
void registerCommands(CommandRegistry& registry);
} // namespace SyncFeature
