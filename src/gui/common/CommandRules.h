#pragma once

#include "common/CommandState.h"
#include "common/CommandTable.h"

#include <optional>

// The enabling rules of the command table as pure functions of a window snapshot.
namespace CommandRules {

bool holds(CommandRule rule, const CommandState& state);
// The rule of the command in the table; a command the table does not know is always enabled.
bool holds(int id, const CommandState& state);
// The check mark of "&Alarmes", "C&hercher..." and "&Toujours visible"; no value for the others.
std::optional<bool> checked(int id, const CommandState& state);

} // namespace CommandRules
