#pragma once

#include "TestWait.h"

// A private D-Bus session bus for a test (a dbus-daemon of its own), and a stand-in for the
// desktop's notification daemon on it.

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusVirtualObject>
#include <QMutex>
#include <QProcess>
#include <QStringList>
#include <QVariantMap>

// dbus-daemon --session on a private address, ended with the object.
class PrivateSessionBus
{
public:
    ~PrivateSessionBus()
    {
        if (m_daemon.state() == QProcess::NotRunning)
            return;
        m_daemon.terminate();
        if (!m_daemon.waitForFinished(5000))
            m_daemon.kill();
    }
    // The bus's address, empty when dbus-daemon could not be started.
    QString start()
    {
        m_daemon.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--session"), QStringLiteral("--nofork"),
                                                       QStringLiteral("--nopidfile"), QStringLiteral("--print-address=1")});
        if (!m_daemon.waitForStarted(TestWait::DoneMs))
            return {};
        while (!m_daemon.canReadLine()) {
            if (!m_daemon.waitForReadyRead(TestWait::DoneMs))
                return {};
        }
        m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
        return m_address;
    }
    QString address() const { return m_address; }

private:
    QProcess m_daemon;
    QString m_address;
};

// Records what it is asked (Notify, GetCapabilities) and answers with growing ids. Move it to a
// thread of its own, as a daemon lives in its own process, so that a blocking call from the
// test's thread is answered.
class FakeNotificationService : public QDBusVirtualObject
{
public:
    struct Call
    {
        QString appName;
        uint replacesId = 0;
        QString summary;
        QString body;
        QStringList actions;
        QVariantMap hints;
        int timeout = 0;
    };

    QList<Call> calls() const
    {
        QMutexLocker lock(&m_mutex);
        return m_calls;
    }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        if (message.interface() != QLatin1String("org.freedesktop.Notifications"))
            return false;
        if (message.member() == QLatin1String("GetCapabilities")) {
            connection.send(message.createReply(QStringList{QStringLiteral("actions"), QStringLiteral("body")}));
            return true;
        }
        const QList<QVariant> a = message.arguments();
        if (message.member() != QLatin1String("Notify") || a.size() != 8)
            return false;
        Call call{a[0].toString(), a[1].toUInt(), a[3].toString(), a[4].toString(), a[5].toStringList(),
                  qdbus_cast<QVariantMap>(a[6]), a[7].toInt()};
        uint id = 0;
        {
            QMutexLocker lock(&m_mutex);
            m_calls.append(call);
            id = call.replacesId != 0 ? call.replacesId : uint(41 + m_calls.size());
        }
        connection.send(message.createReply(QVariant::fromValue(id)));
        return true;
    }
    QString introspect(const QString&) const override
    {
        return QStringLiteral("<interface name=\"org.freedesktop.Notifications\">"
                              "<method name=\"Notify\"><arg type=\"s\" direction=\"in\"/><arg type=\"u\" direction=\"in\"/>"
                              "<arg type=\"s\" direction=\"in\"/><arg type=\"s\" direction=\"in\"/>"
                              "<arg type=\"s\" direction=\"in\"/><arg type=\"as\" direction=\"in\"/>"
                              "<arg type=\"a{sv}\" direction=\"in\"/><arg type=\"i\" direction=\"in\"/>"
                              "<arg type=\"u\" direction=\"out\"/></method>"
                              "<method name=\"GetCapabilities\"><arg type=\"as\" direction=\"out\"/></method>"
                              "</interface>");
    }

private:
    mutable QMutex m_mutex;
    QList<Call> m_calls;
};
