#pragma once

#include "reminders/Clock.h"

class ContactDocument;

// The decisions taken after a contact file is opened: alert the user (alarm sound and alarm
// view) when some contact has a reminder status, and in check mode (/p) end quietly otherwise.
class ReminderCheck
{
public:
    enum class CheckModeOutcome {
        EndSilently,  // nothing due: discard the document, clear its modified flag, show no window
        ShowWithAlarms // add the file to the recent files, show the window, sound, alarm view on
    };

    // True when at least one contact has a status: play the alarm sound and turn the alarm view on.
    // When false the alarm view stays off (or is turned off by the open).
    static bool alertAfterOpen(const ContactDocument& document, const Clock& clock);

    // For the check mode: a file that could not be opened has nothing due.
    static CheckModeOutcome checkMode(bool opened, const ContactDocument& document, const Clock& clock);
};
