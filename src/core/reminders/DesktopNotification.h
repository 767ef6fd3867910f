#pragma once

#include "reminders/Clock.h"

#include <QDBusConnection>
#include <QObject>
#include <QStringList>

class ContactDocument;

// The login check's notice on today's desktops: besides the window, a notification through the
// freedesktop notification service (org.freedesktop.Notifications) naming the contacts due, with
// an action that brings the alarm view to the front. Where no such service answers, nothing is
// posted and the window alone tells the user.
class DesktopNotification : public QObject
{
    Q_OBJECT

public:
    static constexpr auto Service = "org.freedesktop.Notifications";
    static constexpr auto Path = "/org/freedesktop/Notifications";
    static constexpr auto Interface = "org.freedesktop.Notifications";
    // The action key of "Afficher les alarmes"; "default" is what a click on the notice sends.
    static constexpr auto ShowAlarmsAction = "show-alarms";
    // At most this many names in the text; the others are counted.
    static constexpr int MaxNames = 8;

    explicit DesktopNotification(const QDBusConnection& bus = QDBusConnection::sessionBus(), QObject* parent = nullptr);

    // The contacts whose reminder status is not 0, as lists show them, in file order.
    static QStringList dueContacts(const ContactDocument& document, const Clock& clock);
    // Summary and body of the notice for a file and its contacts due.
    static QString summary(const QString& fileName);
    static QString body(const QStringList& names);

    // Posts the notice; false when no notification service answered (within the timeout).
    bool post(const QString& fileName, const QStringList& names, int timeoutMs = 3000);
    // The service's id of the posted notice; 0 before one is posted.
    uint id() const { return m_id; }

signals:
    // The user chose the action or clicked the notice.
    void showAlarmsRequested();
    // The service closed the notice (expired, dismissed, or closed by us).
    void closed();

private slots:
    void onActionInvoked(uint id, const QString& action);
    void onNotificationClosed(uint id, uint reason);

private:
    QDBusConnection m_bus;
    uint m_id = 0;
};
