/*
 * Runs the start-up check dialog and, after OK, brings the autostart entry in line with the
 * resulting list.
 */
#include "reminders/ReminderCommands.h"

#include "reminders/AutostartEntry.h"
#include "reminders/CVerificationAlarmesDlg.h"
#include "common/ModalGuard.h"

namespace ReminderCommands {

bool verifyAtStartup(QWidget* parent, SettingsStore& settings, const QString& autostartFolder, const QString& program)
{
    CVerificationAlarmesDlg dialog(settings, parent);
    {
        if (ModalGuard::exec(dialog) != QDialog::Accepted)
            return false;
    }
    const AutostartEntry entry(autostartFolder);
    // files() reads the dialog's list widget, so the dialog must still exist after exec().
    entry.sync(!dialog.files().isEmpty(), program.isEmpty() ? AutostartEntry::currentProgram() : program);
    return true;
}

} // namespace ReminderCommands
