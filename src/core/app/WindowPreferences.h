#pragma once

class SettingsStore;

// The main window's placement and its address and copy options, as the "Settings" section keeps
// them: read once at start, written once at close.
struct WindowPreferences
{
    // The normal (neither minimised nor maximised) window; a negative size means the window's own.
    int posX = 50;
    int posY = 30;
    int sizeX = -1;
    int sizeY = -1;
    bool maximized = false;
    bool topMost = false;

    // The address and copy options of the preferences.
    int symboliseCRInAddress = 1;
    int copyAddressWithFirstLine = 0;
    int copyAddressWithCountry = 0;
    int copyEmailWithAddbook = 1;

    // At a start without a file, open the most recent one. Read only: the preferences write it.
    bool reloadLastOpenedFile = false;

    static WindowPreferences load(const SettingsStore& settings);
    // Everything but reloadLastOpenedFile.
    void save(SettingsStore& settings) const;
};
