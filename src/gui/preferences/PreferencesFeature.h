#pragma once

#include <functional>

class CommandHost;
class CommandRegistry;
struct WindowPreferences;

// The preferences sheet (F2), the language dialog, the help menu and the About box.
namespace PreferencesFeature {

void registerCommands(CommandRegistry& registry);

// The window's address and copy options, which the sheet shows and changes; the window writes
// them to the settings at close. Without one (a host that is not the window) the sheet reads
// and writes them in the settings itself.
inline std::function<WindowPreferences*()> windowOptions;
// Called after the language dialog was confirmed from the menu: the window forgets its column
// layouts at close, so that the lists start with the new language's columns.
inline std::function<void()> languageChanged;
// Work to do after the sheet was confirmed besides reloading the countries (the envelope
// formats of the printing feature, say).
void addReload(std::function<void(CommandHost&)> reload);

// Opens the sheet; true when it was confirmed.
bool showPreferences(CommandHost& host);

} // namespace PreferencesFeature
