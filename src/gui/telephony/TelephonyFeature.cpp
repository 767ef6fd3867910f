#include "telephony/TelephonyFeature.h"

#include "app/SettingsStore.h"
#include "app/StringTable.h"
#include "app/DataFiles.h"
#include "common/CommandHost.h"
#include "common/CommandRegistry.h"
#include "common/MessageBoxes.h"
#include "common/ModalGuard.h"
#include "data/CAbonne.h"
#include "telephony/CAppelTelephoniqueDlg.h"
#include "telephony/CListePaysDlg.h"
#include "telephony/CParametresTelephoniquesDlg.h"
#include "telephony/CommandPhone.h"
#include "telephony/CountryEditing.h"
#include "telephony/CountryTable.h"
#include "telephony/TelLink.h"
#include "telephony/TelLinkChannel.h"

#include <QPointer>
#include <QWidget>

namespace {

constexpr int kInvalidTelLinkText = 20700;
constexpr int kForwardTimeoutMs = 1000;

QString g_pendingLink;
// The call dialog on screen, whichever command opened it: a link that arrives meanwhile goes
// to it instead of opening a second dialog on the same line.
QPointer<CAppelTelephoniqueDlg> g_openCall;

void runCallDialog(CAppelTelephoniqueDlg& dialog)
{
    const QPointer<CAppelTelephoniqueDlg> previous = g_openCall;
    g_openCall = &dialog;
    ModalGuard::exec(dialog);
    g_openCall = previous;
}

void call(CommandHost& host)
{
    const CommandState state = host.state();
    const auto& contacts = host.document().contacts;
    if (!state.hasCurrent() || state.subList != SubList::Phones)
        return;
    const CAbonne& contact = contacts.at(state.current);
    if (state.subFocused < 0 || state.subFocused >= contact.phones.size())
        return;
    const CTelephone& phone = contact.phones.at(state.subFocused);
    if (phone.type == CTelephone::Command) {
        // The zone holds the command line of a messaging program; a failed start is not reported.
        CommandPhone::start(phone.zone);
        return;
    }
    if (phone.type >= CTelephone::Command)
        return;
    CallRequest request;
    request.number = phone.number;
    request.zone = phone.zone;
    request.countryId = phone.countryId;
    request.rule = phone.numberingRule;
    CAppelTelephoniqueDlg dialog(request, host.countries(), host.settings(), host.dialogParent());
    runCallDialog(dialog);
}

void manualCall(CommandHost& host, const CallRequest& request)
{
    CAppelTelephoniqueDlg dialog(request, host.countries(), host.settings(), host.dialogParent());
    runCallDialog(dialog);
}

CallRequest manualRequest(const SettingsStore& settings)
{
    CallRequest request;
    request.manual = true;
    request.zone = settings.setting(QStringLiteral("DefaultZoneTel"), QString());
    request.countryId = settings.setting(QStringLiteral("DefaultPaysTel"), 0);
    request.rule = settings.setting(QStringLiteral("RegleNumerotation"), 0);
    return request;
}

void countryList(CommandHost& host)
{
    CountryTable& table = host.countryTable();
    CListePaysDlg dialog(table, DataFiles::namesFile(host.settings()), host.dialogParent());
    ModalGuard::exec(dialog);
    // Written whether or not anything changed, as the country list always did.
    CountryEditing::saveCountryFile(table, table.fileName, host.settings(), host.prompts());
    host.changed(CommandHost::Change::SubItems, host.state().subFocused, false);
}

void phoneSettings(CommandHost& host)
{
    CParametresTelephoniquesDlg dialog(host.countries(), host.settings(), host.dialogParent());
    ModalGuard::exec(dialog);
}

void openTelLink(CommandHost& host, const QString& uri)
{
    QWidget* window = host.dialogParent();
    if (window) {
        window->showNormal();
        window->raise();
        window->activateWindow();
    }
    const qint32 caller = host.settings().setting(QStringLiteral("ParamsTelPays"), 0);
    const TelLink link = TelLink::parse(uri, host.countries(), caller);
    if (!link.isValid()) {
        // The link is shown as plain text: whatever markup it carries stays visible and inert.
        MessageBoxes::exec(window, {.text = StringTable::text(kInvalidTelLinkText).arg(uri.left(80)),
                                    .icon = MessageBoxes::Icon::Warning,
                                    .name = QStringLiteral("prompt%1").arg(kInvalidTelLinkText)});
        return;
    }
    CallRequest request;
    request.manual = true;
    request.number = link.number;
    request.zone = link.zone;
    request.countryId = link.countryId;
    request.rule = link.rule;
    request.extension = link.extension;
    if (g_openCall) {
        g_openCall->takeRequest(request);
        g_openCall->raise();
        g_openCall->activateWindow();
        return;
    }
    manualCall(host, request);
}

// Listens for the links that later starts of the program hand over, so that one window serves
// them all; only starts from the same user, session and display reach it.
void listenForTelLinks(CommandHost& host)
{
    auto* channel = new TelLinkChannel(host.dialogParent());
    if (!channel->listen()) {
        delete channel; // no private runtime folder, or another copy serves this session
        return;
    }
    QObject::connect(channel, &TelLinkChannel::linkReceived, channel, [&host](const QString& uri) {
        QMetaObject::invokeMethod(
            host.dialogParent(), [&host, uri] { openTelLink(host, uri); }, Qt::QueuedConnection);
    });
}

} // namespace

namespace TelephonyFeature {

QString takeTelLink(QStringList& arguments)
{
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        if (TelLink::looksLikeTelLink(arguments.at(i)))
            return arguments.takeAt(i);
    }
    return {};
}

bool forwardOrKeepTelLink(const QString& uri)
{
    if (TelLinkChannel::forward(uri, kForwardTimeoutMs))
        return true;
    g_pendingLink = uri;
    return false;
}

void registerCommands(CommandRegistry& registry)
{
    registry.add(Cmd::Call, call);
    registry.add(Cmd::Telephone, [](CommandHost& host) { manualCall(host, manualRequest(host.settings())); });
    registry.add(Cmd::CountryList, countryList);
    registry.add(Cmd::PhoneSettings, phoneSettings);
    registry.addSetup([](CommandHost& host) {
        listenForTelLinks(host);
        if (!g_pendingLink.isEmpty()) {
            const QString uri = std::exchange(g_pendingLink, QString());
            QMetaObject::invokeMethod(
                host.dialogParent(), [&host, uri] { openTelLink(host, uri); }, Qt::QueuedConnection);
        }
    });
}

} // namespace TelephonyFeature
