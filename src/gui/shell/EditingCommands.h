#pragma once

class CZorvikDlg;
class SettingsStore;

// Hands the contact and list commands of the editing dialogs to the main window.
namespace EditingCommands {
void connect(CZorvikDlg& window, SettingsStore& settings);
}
