/*
 * Connects three commands to mail programs, web browsers and the electronic mailing dialog. A
 * handler reads the state, document and settings from the CommandHost, MailLaunch builds a request
 * from them, and the launcher in force carries it out; the mailing command opens a modal dialog
 * instead. The launcher is one shared choice for the whole program, with the desktop as fallback.
 */
#include "messaging/MessagingFeature.h"

#include "common/CommandHost.h"
#include "common/CommandRegistry.h"
#include "common/MessageBoxes.h"
#include "common/ModalGuard.h"
#include "messaging/CMailingElectroniqueDlg.h"
#include "messaging/MailLaunch.h"

#include <QClipboard>
#include <QGuiApplication>

namespace MessagingFeature {

namespace {

using MessageBoxes::Button;
using MessageBoxes::Buttons;
using MessageBoxes::Icon;

// Returned by reference so that setLauncher() can write through it; null means that nothing was
// chosen.
Launcher*& chosenLauncher()
{
    static Launcher* chosen = nullptr;
    return chosen;
}

// Asks for the choice on each call, so a replacement takes effect from the next launch.
Launcher& launcher()
{
    static DesktopLauncher desktop;
    return chosenLauncher() ? *chosenLauncher() : desktop;
}

void useFocusedAddress(CommandHost& host)
{
    useAddress(host, host.state().subFocused);
}

void sendEmail(CommandHost& host)
{
    // The copy keeps the selection as it was at the start, for the deselection further down.
    const CommandState state = host.state();
    QList<const CAbonne*> contacts;
    // Stale indices are skipped. The pointers lead into the document's own list, which must not
    // change while they are in use.
    for (const int index : state.selectedContacts) {
        if (index >= 0 && index < host.document().contacts.size())
            contacts.append(&host.document().contacts[index]);
    }
    MailLaunch::Several result = MailLaunch::forSeveral(MailLaunchSettings::read(host.settings()), contacts);
    QWidget* parent = host.dialogParent();
    if (result.noAddress) {
        MessageBoxes::warn(parent, 1112);
        return;
    }
    // OK copies result.cut() to the clipboard and goes on to the launch; any other answer ends the
    // command with neither done.
    if (result.tooLong()) {
        if (MessageBoxes::exec(parent, MessageBoxes::numbered(1113, Icon::Question, Buttons::OkCancel)) != Button::Ok)
            return;
        QGuiApplication::clipboard()->setText(result.cut());
    }
    // With lastTaken at 2, Yes deselects the first three entries of the selection and No leaves it
    // alone; both then launch. Cancel launches nothing.
    if (result.maxReached) {
        const Button answer =
            MessageBoxes::exec(parent, MessageBoxes::numbered(1155, Icon::Information, Buttons::YesNoCancel));
        if (answer == Button::Cancel)
            return;
        // Yes: the rows down to the last contact taken leave the selection, so that the command
        // run again takes the next ones.
        if (answer == Button::Yes && result.lastTaken >= 0)
            host.deselectContacts(state.selectedContacts.mid(0, result.lastTaken + 1));
    }
    launcher().launch(result.request);
}

// Works on the listed contacts, not on the selected ones.
void electronicMailing(CommandHost& host)
{
    CMailingElectroniqueDlg dialog(host.document(), host.state().listedContacts, host.settings(),
                                   host.dialogParent());
    ModalGuard::exec(dialog);
}

} // namespace

// The pointer is kept as given, so the launcher must outlive its use here; null brings the desktop
// launcher back.
void setLauncher(Launcher* chosen)
{
    chosenLauncher() = chosen;
}

// The current contact is checked before the address index, since the range of that index depends
// on the contact's own address list.
bool useAddress(CommandHost& host, int index)
{
    const CommandState state = host.state();
    if (!state.hasCurrent())
        return false;
    const CAbonne& contact = host.document().contacts[state.current];
    if (index < 0 || index >= contact.addresses.size())
        return false;
    const CAdresse& address = contact.addresses[index];
    const MailLaunchSettings settings = MailLaunchSettings::read(host.settings());
    if (address.type == CAdresse::Email)
        launcher().launch(MailLaunch::forAddress(settings, contact, address));
    else if (address.type == CAdresse::Web)
        launcher().launch(MailLaunch::forWeb(settings, address));
    else
        return false;
    return true;
}

void registerCommands(CommandRegistry& registry)
{
    registry.add(Cmd::UseAddress, &useFocusedAddress);
    registry.add(Cmd::SendEmail, &sendEmail);
    registry.add(Cmd::ElectronicMailing, &electronicMailing);
}

} // namespace MessagingFeature
