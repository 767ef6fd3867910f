#include "reminders/ReminderFeature.h"

#include "common/CommandHost.h"
#include "common/CommandRegistry.h"
#include "reminders/DesktopNotification.h"
#include "reminders/ReminderCommands.h"

#include "document/DocumentSession.h"

#include <QWidget>

#include <memory>

namespace ReminderFeature {

void registerCommands(CommandRegistry& registry)
{
    registry.add(Cmd::Alarms, [](CommandHost& host) {
        host.setView(host.state().view == ContactView::Alarms ? ContactView::Contacts : ContactView::Alarms);
    });
    registry.add(Cmd::StartupCheck,
                 [](CommandHost& host) { ReminderCommands::verifyAtStartup(host.dialogParent(), host.settings()); });

    // The login check (/p) also tells the desktop when it turns the alarm view on: a notice
    // naming the contacts due, whose action brings the window to the front with its alarm view.
    registry.addSetup([](CommandHost& host) {
        auto posted = std::make_shared<bool>(false);
        host.addViewListener([&host, posted](ContactView view) {
            if (*posted || view != ContactView::Alarms || host.session().startMode() != DocumentSession::StartCheck)
                return;
            *posted = true;
            auto* notice = new DesktopNotification(QDBusConnection::sessionBus(), host.dialogParent());
            if (!notice->post(host.document().path, DesktopNotification::dueContacts(host.document(), host.clock()))) {
                notice->deleteLater(); // no notification service: the window alone, as always
                return;
            }
            QObject::connect(notice, &DesktopNotification::showAlarmsRequested, notice, [&host] {
                QWidget* window = host.dialogParent()->window();
                window->showNormal();
                window->raise();
                window->activateWindow();
                if (host.state().view != ContactView::Alarms)
                    host.setView(ContactView::Alarms);
            });
        });
    });
}

} // namespace ReminderFeature
