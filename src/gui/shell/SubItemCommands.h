#pragma once

class CZorvikDlg;
class SettingsStore;

// Hands the sub-item commands of the first three tabs, the key tab's buttons, the search window
// and the start-up check to the main window. The rules stay in the editing dialogs and the core.
namespace SubItemCommands {
void connect(CZorvikDlg& window, SettingsStore& settings);
}
