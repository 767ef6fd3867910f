/*
 * Runs the preferences sheet and ties it and three other dialogs or help calls to menu commands.
 * showPreferences takes the address and copy options from the window if there is one, else from
 * the settings, and after OK puts them back in the same place. It then reloads the countries, runs
 * the functions registered with addReload and has the host refresh its display, in that order.
 */
#include "preferences/PreferencesFeature.h"

#include "app/SettingsStore.h"
#include "app/WindowPreferences.h"
#include "common/CommandHost.h"
#include "common/CommandRegistry.h"
#include "common/ModalGuard.h"
#include "help/CAboutDlg.h"
#include "help/HelpTopics.h"
#include "language/CLanguageDlg.h"
#include "preferences/CPreferencesSheet.h"

#include <QList>

namespace {

QList<std::function<void(CommandHost&)>>& reloads()
{
    // Created on first use, so addReload works however early it is called.
    static QList<std::function<void(CommandHost&)>> list;
    return list;
}

} // namespace

namespace PreferencesFeature {

void addReload(std::function<void(CommandHost&)> reload)
{
    reloads().append(std::move(reload));
}

bool showPreferences(CommandHost& host)
{
    // Null both when no function is set and when the function itself returns null; either way the
    // settings are used.
    WindowPreferences* window = windowOptions ? windowOptions() : nullptr;
    const WindowPreferences stored = window ? *window : WindowPreferences::load(host.settings());
    CPreferencesSheet sheet(host.settings(), host.countries(), stored, host.dialogParent());
    if (ModalGuard::exec(sheet) != QDialog::Accepted)
        return false;

    const WindowPreferences options = sheet.options();
    if (window) {
        window->symboliseCRInAddress = options.symboliseCRInAddress;
        window->copyAddressWithFirstLine = options.copyAddressWithFirstLine;
        window->copyAddressWithCountry = options.copyAddressWithCountry;
        window->copyEmailWithAddbook = options.copyEmailWithAddbook;
        window->reloadLastOpenedFile = options.reloadLastOpenedFile;
    } else {
        // Read again instead of reusing stored, because the sheet's pages have written to the
        // settings since that copy was made.
        WindowPreferences copy = WindowPreferences::load(host.settings());
        copy.symboliseCRInAddress = options.symboliseCRInAddress;
        copy.copyAddressWithFirstLine = options.copyAddressWithFirstLine;
        copy.copyAddressWithCountry = options.copyAddressWithCountry;
        copy.copyEmailWithAddbook = options.copyEmailWithAddbook;
        copy.save(host.settings());
    }
    // A changed path takes effect at once.
    host.reloadCountries();
    // These run in the order they were added, and before host.changed, so that the display is
    // refreshed from reloaded data.
    for (const auto& reload : std::as_const(reloads()))
        reload(host);
    // The current contact is shown again, and every date in the new format.
    host.changed(CommandHost::Change::Contacts, host.state().current, false);
    return true;
}

void registerCommands(CommandRegistry& registry)
{
    registry.add(Cmd::Preferences, [](CommandHost& host) { showPreferences(host); });
    registry.add(Cmd::Language, [](CommandHost& host) {
        // The dialog runs first; languageChanged is called only if it was confirmed and a function
        // is set.
        if (CLanguageDlg::choose(host.settings(), CLanguageDlg::Mode::Menu, host.dialogParent()) &&
            languageChanged)
            languageChanged();
    });
    registry.add(Cmd::Help, [](CommandHost&) { HelpTopics::open(QString()); });
    registry.add(Cmd::About, [](CommandHost& host) {
        CAboutDlg about(host.dialogParent());
        ModalGuard::exec(about);
    });
}

} // namespace PreferencesFeature
