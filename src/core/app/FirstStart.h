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
// lacks a usable install date, the user's very first start (no "FirstTimeUse" yet) is the
// first start. The machine store is only read: a start never writes machine-wide values.
bool check(SettingsStore& user, const SettingsStore& machine, const QDateTime& now);

// What an installation records in the machine store: the program's folder (see below) and the
// installation's date and time, which make the next start of every user a first start.
void recordInstallation(SettingsStore& machine, const QString& folder, const QDateTime& now);

// The program's folder (the data folder) as "AppDirectory", with a trailing separator; a store
// the user cannot write is left as it is.
void recordAppDirectory(SettingsStore& machine, const QString& folder);

} // namespace FirstStart
