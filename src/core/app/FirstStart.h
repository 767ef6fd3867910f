#pragma once

#include <QDateTime>

class SettingsStore;

// Detects the first start after an installation: the installer stamps the machine store with
// its date and time ("InstallDate" month-day-year, "InstallTime" hours:minutes:seconds), and
// the user's "FirstTimeUse" records the start that followed it.
namespace FirstStart {

// The installation time read from the machine store, or an invalid time when either value is
// missing or does not give three numbers.
QDateTime installTime(const SettingsStore& machine);

// True on the first start after the latest installation. It then records "FirstTimeUse" = now
// and removes the column layouts ("GfxLists" and its five sub-keys). When the machine store
// lacks a usable install date, "01-01-1970" and "00:00:00" are written into it (writes the user
// has no right to make are dropped) and the start counts as an installation now.
bool check(SettingsStore& user, SettingsStore& machine, const QDateTime& now);

// Every start records the program's folder (the data folder) as "AppDirectory", with a
// trailing separator, in the machine store; a store the user cannot write is left as it is.
void recordAppDirectory(SettingsStore& machine, const QString& folder);

} // namespace FirstStart
