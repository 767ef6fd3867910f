/*
 * Moves the window and copy options between a settings store and a plain struct. Loading and
 * saving share one set of key constants, so a value written under a key is looked up under the
 * same key next time. Flags travel as integers.
 */
#include "app/WindowPreferences.h"

#include "app/SettingsStore.h"

namespace {

// The setting names, in the order of the members.
const QString kPosX = QStringLiteral("WindowPosX");
const QString kPosY = QStringLiteral("WindowPosY");
// Renaming a key would leave values already stored under the old name unread.
const QString kSizeX = QStringLiteral("WindowSizeX");
const QString kSizeY = QStringLiteral("WindowSizeY");
const QString kMaximized = QStringLiteral("WindowMaximized");
const QString kTopMost = QStringLiteral("WindowTopMost");
const QString kSymbolise = QStringLiteral("SymboliseCRInAddress");
const QString kFirstLine = QStringLiteral("CopyAddressWithFirstLine");
const QString kCountry = QStringLiteral("CopyAddressWithCountry");
const QString kAddbook = QStringLiteral("CopyEmailWithAddbook");
const QString kReload = QStringLiteral("ReloadLastOpenedFile");

} // namespace

WindowPreferences WindowPreferences::load(const SettingsStore& settings)
{
    // A default-constructed object supplies the fallbacks, so numeric defaults are set in the
    // member initialisers alone, such as 50 for posX.
    const WindowPreferences d;
    WindowPreferences p;
    p.posX = settings.setting(kPosX, d.posX);
    p.posY = settings.setting(kPosY, d.posY);
    p.sizeX = settings.setting(kSizeX, d.sizeX);
    p.sizeY = settings.setting(kSizeY, d.sizeY);
    // The store holds an integer, and anything other than zero counts as true. The literal
    // fallback 0 has to agree with the member's false initialiser.
    p.maximized = settings.setting(kMaximized, 0) != 0;
    p.topMost = settings.setting(kTopMost, 0) != 0;
    p.symboliseCRInAddress = settings.setting(kSymbolise, d.symboliseCRInAddress);
    p.copyAddressWithFirstLine = settings.setting(kFirstLine, d.copyAddressWithFirstLine);
    p.copyAddressWithCountry = settings.setting(kCountry, d.copyAddressWithCountry);
    p.copyEmailWithAddbook = settings.setting(kAddbook, d.copyEmailWithAddbook);
    p.reloadLastOpenedFile = settings.setting(kReload, 0) != 0;
    return p;
}

void WindowPreferences::save(SettingsStore& settings) const
{
    settings.setSetting(kPosX, posX);
    settings.setSetting(kPosY, posY);
    settings.setSetting(kSizeX, sizeX);
    settings.setSetting(kSizeY, sizeY);
    settings.setSetting(kMaximized, maximized ? 1 : 0);
    settings.setSetting(kTopMost, topMost ? 1 : 0);
    settings.setSetting(kSymbolise, symboliseCRInAddress);
    settings.setSetting(kFirstLine, copyAddressWithFirstLine);
    settings.setSetting(kCountry, copyAddressWithCountry);
    settings.setSetting(kAddbook, copyEmailWithAddbook);
}
