#include "messaging/MessagingFeature.h"

#include "app/StringTable.h"
#include "common/CommandHost.h"
#include "common/CommandRegistry.h"
#include "common/ModalGuard.h"
#include "messaging/CMailingElectroniqueDlg.h"
#include "messaging/MailLaunch.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMessageBox>

namespace MessagingFeature {

namespace {

Launcher*& chosenLauncher()
{
    static Launcher* chosen = nullptr;
    return chosen;
}

Launcher& launcher()
{
    static DesktopLauncher desktop;
    return chosenLauncher() ? *chosenLauncher() : desktop;
}

int prompt(QWidget* parent, QMessageBox::Icon icon, int textId, QMessageBox::StandardButtons buttons)
{
    ModalGuard::Scope guard;
    QMessageBox box(icon, StringTable::text(57344), StringTable::text(textId), buttons, parent);
    box.setObjectName(QStringLiteral("prompt%1").arg(textId));
    return box.exec();
}

void useFocusedAddress(CommandHost& host)
{
    useAddress(host, host.state().subFocused);
}

void sendEmail(CommandHost& host)
{
    const CommandState state = host.state();
    QList<const CAbonne*> contacts;
    for (const int index : state.selectedContacts) {
        if (index >= 0 && index < host.document().contacts.size())
            contacts.append(&host.document().contacts[index]);
    }
    MailLaunch::Several result = MailLaunch::forSeveral(MailLaunchSettings::read(host.settings()), contacts);
    QWidget* parent = host.dialogParent();
    if (result.noAddress) {
        prompt(parent, QMessageBox::Warning, 1112, QMessageBox::Ok);
        return;
    }
    if (result.tooLong()) {
        if (prompt(parent, QMessageBox::Question, 1113, QMessageBox::Ok | QMessageBox::Cancel) != QMessageBox::Ok)
            return;
        QGuiApplication::clipboard()->setText(result.cut());
    }
    if (result.maxReached) {
        const int answer = prompt(parent, QMessageBox::Information, 1155,
                                  QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        if (answer == QMessageBox::Cancel)
            return;
        // Yes: the rows down to the last contact taken leave the selection, so that the command
        // run again takes the next ones.
        if (answer == QMessageBox::Yes && result.lastTaken >= 0)
            host.deselectContacts(state.selectedContacts.mid(0, result.lastTaken + 1));
    }
    launcher().launch(result.request);
}

void electronicMailing(CommandHost& host)
{
    CMailingElectroniqueDlg dialog(host.document(), host.state().listedContacts, host.settings(),
                                   host.dialogParent());
    ModalGuard::exec(dialog);
}

} // namespace

void setLauncher(Launcher* chosen)
{
    chosenLauncher() = chosen;
}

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
