#pragma once

#include <QString>

class CommandRegistry;

// The call commands, the country list and the telephone settings, and the `tel:` links the
// desktop hands to the program.
namespace TelephonyFeature {
void registerCommands(CommandRegistry& registry);

// A `tel:` link given on the command line: handed to a copy of the program that is already
// running (true), or kept to open the call dialog once this copy's window is up (false).
bool forwardOrKeepTelLink(const QString& uri);
// Takes the first `tel:` link out of the program's arguments; empty when there is none.
QString takeTelLink(QStringList& arguments);
} // namespace TelephonyFeature
