#pragma once

class CommandRegistry;

// "&Alarmes" (32820), the alarm view, and "&Vérification des alarmes au démarrage..." (32867).
namespace ReminderFeature {
void registerCommands(CommandRegistry& registry);
}
