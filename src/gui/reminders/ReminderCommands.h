#pragma once

#include <QString>

class QWidget;
class SettingsStore;

// "&Vérification des alarmes au démarrage..." (32867) in one call.
namespace ReminderCommands {

// Runs the start-up check dialog under the modal guard. On OK the "Autorun" list is written
// and the session's autostart entry is written when the list has files, removed when it is
// empty. autostartFolder empty: the user's autostart folder; program empty: the running
// program. Returns true on OK.
bool verifyAtStartup(QWidget* parent, SettingsStore& settings, const QString& autostartFolder = {},
                     const QString& program = {});

} // namespace ReminderCommands
