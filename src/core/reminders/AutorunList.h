#pragma once

#include <QStringList>

class SettingsStore;

// The contact files checked for reminders when the session starts: section "Autorun", "Count"
// and "File0" ... "File<Count-1>".
class AutorunList
{
public:
    static constexpr auto Section = "Autorun";

    static QStringList read(const SettingsStore& store);
    // Removes the old "File%d" values, then writes the count and the new paths in order.
    static void write(SettingsStore& store, const QStringList& paths);
};
