#pragma once

class CommandRegistry;

// "Outils > Doublons..." and the undo of the last merge, kept until the file is saved.
namespace DuplicatesFeature {

inline constexpr int FindCommand = 20621;
inline constexpr int UndoMergeCommand = 20623;

void registerCommands(CommandRegistry& registry);

} // namespace DuplicatesFeature
