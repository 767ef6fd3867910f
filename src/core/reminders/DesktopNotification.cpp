/*
 * Posts a notice about due contacts over D-Bus and turns the service's answers into Qt signals.
 * The constructor subscribes to the service's signals, post() sends the notice and keeps the id it
 * gets back, and the two slots use that id to pick out the signals meant for this notice. Without
 * a bus connection nothing is subscribed and post() returns false.
 */
#include "reminders/DesktopNotification.h"

#include "app/StringTable.h"
#include "data/ContactDocument.h"
#include "reminders/ReminderStatus.h"

#include <QDBusMessage>
#include <QDBusReply>
#include <QFileInfo>
#include <QVariantMap>

DesktopNotification::DesktopNotification(const QDBusConnection& bus, QObject* parent)
    : QObject(parent)
    , m_bus(bus)
{
    if (!m_bus.isConnected())
        return;
    const QString service = QLatin1String(Service);
    const QString path = QLatin1String(Path);
    const QString interface = QLatin1String(Interface);
    m_bus.connect(service, path, interface, QStringLiteral("ActionInvoked"), this,
                  SLOT(onActionInvoked(uint,QString)));
    m_bus.connect(service, path, interface, QStringLiteral("NotificationClosed"), this,
                  SLOT(onNotificationClosed(uint,uint)));
}

QStringList DesktopNotification::dueContacts(const ContactDocument& document, const Clock& clock)
{
    // Taken once, so all contacts are judged at the same moment.
    const QDateTime now = clock.now();
    QStringList names;
    for (const CAbonne& contact : document.contacts) {
        if (ReminderStatus::ContactStatus(contact, now) != 0)
            names.append(contact.displayName().trimmed());
    }
    return names;
}

QString DesktopNotification::summary(const QString& fileName)
{
    return StringTable::text(21000).arg(QFileInfo(fileName).fileName());
}

QString DesktopNotification::body(const QStringList& names)
{
    // With 10 names, 8 are listed and the last line counts the other 2.
    QStringList lines = names.mid(0, MaxNames);
    if (names.size() > MaxNames)
        lines.append(StringTable::text(21002).arg(names.size() - MaxNames));
    // The body may hold simple markup: the names go out as plain text.
    return lines.join(u'\n').toHtmlEscaped();
}

bool DesktopNotification::post(const QString& fileName, const QStringList& names, int timeoutMs)
{
    if (!m_bus.isConnected())
        return false;
    QDBusMessage call = QDBusMessage::createMethodCall(QLatin1String(Service), QLatin1String(Path),
                                                       QLatin1String(Interface), QStringLiteral("Notify"));
    // A flat list of pairs: action key, then its label.
    const QStringList actions = {QStringLiteral("default"), StringTable::text(21001),
                                 QLatin1String(ShowAlarmsAction), StringTable::text(21001)};
    QVariantMap hints;
    hints.insert(QStringLiteral("desktop-entry"), QStringLiteral("zorvik"));
    hints.insert(QStringLiteral("category"), QStringLiteral("x-zorvik.reminder"));
    // m_id goes out as the id to replace: 0 asks for a new notice, a later call updates the
    // earlier one. The final -1 leaves the expiry to the service.
    call << QStringLiteral("Zorvik") << m_id << QStringLiteral("zorvik") << summary(fileName) << body(names)
         << actions << hints << qint32(-1);
    const QDBusReply<uint> reply = m_bus.call(call, QDBus::Block, timeoutMs);
    if (!reply.isValid())
        return false;
    // Set only on success, so after a failed call the slots still know the earlier notice.
    m_id = reply.value();
    return true;
}

void DesktopNotification::onActionInvoked(uint id, const QString& action)
{
    if (m_id == 0 || id != m_id)
        return; // another program's notice
    if (action == u"default" || action == QLatin1String(ShowAlarmsAction))
        emit showAlarmsRequested();
}

void DesktopNotification::onNotificationClosed(uint id, uint)
{
    if (m_id != 0 && id == m_id)
        emit closed();
}
