/*
 * Turns one contact scan into two yes-or-no decisions: checkMode reuses alertAfterOpen, so both
 * treat a contact as due by the same rule.
 */
#include "reminders/ReminderCheck.h"

#include "data/ContactDocument.h"
#include "reminders/ReminderStatus.h"

bool ReminderCheck::alertAfterOpen(const ContactDocument& document, const Clock& clock)
{
    return ReminderStatus::firstContactWithStatus(document.contacts, clock.now()) >= 0;
}

ReminderCheck::CheckModeOutcome ReminderCheck::checkMode(bool opened, const ContactDocument& document,
                                                         const Clock& clock)
{
    // The document is not read when opened is false.
    if (opened && alertAfterOpen(document, clock))
        return CheckModeOutcome::ShowWithAlarms;
    return CheckModeOutcome::EndSilently;
}
