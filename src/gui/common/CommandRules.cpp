/*
 * Answers from a CommandState snapshot whether a command is enabled and whether it shows a check
 * mark. The form that takes an id fetches the rule from the command table and passes it to the
 * form that switches over rules. Nothing here keeps state or asks the window, so an answer is only
 * as fresh as the snapshot given.
 */
#include "common/CommandRules.h"

namespace CommandRules {

bool holds(CommandRule rule, const CommandState& s)
{
    const bool current = s.hasCurrent();
    const bool subTab = s.tab == CommandState::TabPhones || s.tab == CommandState::TabAddresses
                        || s.tab == CommandState::TabAlarms;
    switch (rule) {
    case CommandRule::Always:
        return true;
    case CommandRule::Current:
        return current;
    case CommandRule::RowSelected:
        return !s.selectedContacts.isEmpty();
    case CommandRule::CurrentAndRowSelected:
        return current && !s.selectedContacts.isEmpty();
    case CommandRule::HasContacts:
        return s.contactCount > 0;
    case CommandRule::NotAlarmView:
        return s.view != ContactView::Alarms;
    case CommandRule::NotSearchView:
        return s.view != ContactView::Search;
    case CommandRule::SubListCurrent:
        return current && subTab;
    case CommandRule::SubListFocused:
        return current && subTab && s.subFocused >= 0;
    case CommandRule::SubListSelected:
        return current && subTab && !s.subSelected.isEmpty();
    case CommandRule::PhoneFocused:
        return current && s.tab == CommandState::TabPhones && s.subFocused >= 0;
    case CommandRule::AddressFocused:
        return current && s.tab == CommandState::TabAddresses && s.subFocused >= 0;
    case CommandRule::CurrentHasPhoto:
        return current && s.currentHasPhoto;
    case CommandRule::CurrentHasVoice:
        return current && s.currentHasVoice;
    case CommandRule::ImageOnClipboard:
    case CommandRule::WaveOnClipboard:
        // The command that pastes decides what it accepts; it only runs for a current contact.
        return current;
    // Unconditional here, since clipboardFormats is not consulted; a finer test has to be the
    // predicate given when the command is registered, which replaces this rule.
    case CommandRule::ContactsOnClipboard:
    case CommandRule::SubItemsOnClipboard:
        return true;
    case CommandRule::ShownContact:
        return s.hasShown();
    case CommandRule::KeySelected:
        return s.hasKey();
    }
    // Every rule returns inside the switch, which has no default so that a compiler can warn about
    // a new rule left out.
    return true;
}

bool holds(int id, const CommandState& state)
{
    // An id without a row, such as Cmd::RecentFirst, gives null and counts as enabled.
    const CommandDef* def = CommandTable::find(id);
    return !def || holds(def->rule, state);
}

// These three ids are the rows built with check = true in the table; a new checkable command needs
// both.
std::optional<bool> checked(int id, const CommandState& state)
{
    switch (id) {
    case Cmd::Alarms:
        return state.view == ContactView::Alarms;
    case Cmd::Search:
        return state.view == ContactView::Search;
    case Cmd::AlwaysOnTop:
        return state.topMost;
    default:
        return std::nullopt;
    }
}

} // namespace CommandRules
