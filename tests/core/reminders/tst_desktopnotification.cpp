// The login check's desktop notice, posted to a fake notification service on a private session
// bus (a dbus-daemon started for the test).

#include "app/StringTable.h"
#include "data/ContactDocument.h"
#include "reminders/DesktopNotification.h"
#include "reminders/FixedClock.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QMutex>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

// Stands in for the desktop's notification daemon: records what it is asked and answers with
// growing ids. It lives in its own thread, as a daemon lives in its own process, so that a
// blocking call from the test's thread is answered.
class FakeNotifications : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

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

public slots:
    uint Notify(const QString& appName, uint replacesId, const QString& icon, const QString& summary,
                const QString& body, const QStringList& actions, const QVariantMap& hints, int timeout)
    {
        Q_UNUSED(icon)
        QMutexLocker lock(&m_mutex);
        m_calls.append({appName, replacesId, summary, body, actions, hints, timeout});
        return replacesId != 0 ? replacesId : uint(41 + m_calls.size());
    }
    QStringList GetCapabilities() { return {QStringLiteral("actions"), QStringLiteral("body")}; }

private:
    mutable QMutex m_mutex;
    QList<Call> m_calls;
};

class TestDesktopNotification : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void bodyListsTheContactsDue();
    void postsAndAnswersItsAction();
    void otherNoticesAndClosing();
    void noServiceMeansNoNotice();

private:
    void sendSignal(const QString& name, const QList<QVariant>& arguments);

    QProcess m_daemon;
    QString m_address;
    QThread m_serviceThread;
    FakeNotifications* m_service = nullptr;
    int m_round = 0;
};

void TestDesktopNotification::initTestCase()
{
    m_daemon.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--session"), QStringLiteral("--nofork"),
                                                   QStringLiteral("--nopidfile"), QStringLiteral("--print-address=1")});
    QVERIFY2(m_daemon.waitForStarted(10000), "dbus-daemon is needed (Debian package dbus-daemon)");
    while (!m_daemon.canReadLine())
        QVERIFY(m_daemon.waitForReadyRead(10000));
    m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
    QVERIFY(!m_address.isEmpty());
    m_serviceThread.start();
}

void TestDesktopNotification::cleanupTestCase()
{
    m_serviceThread.quit();
    m_serviceThread.wait();
    m_daemon.terminate();
    if (!m_daemon.waitForFinished(5000))
        m_daemon.kill();
}

void TestDesktopNotification::init()
{
    // A fresh service connection per test: the service can be there or not.
    ++m_round;
    QDBusConnection service = QDBusConnection::connectToBus(m_address, QStringLiteral("service%1").arg(m_round));
    QVERIFY(service.isConnected());
    m_service = new FakeNotifications;
    m_service->moveToThread(&m_serviceThread);
    QVERIFY(service.registerObject(QLatin1String(DesktopNotification::Path), m_service, QDBusConnection::ExportAllSlots));
    QVERIFY(service.registerService(QLatin1String(DesktopNotification::Service)));
}

void TestDesktopNotification::cleanup()
{
    QDBusConnection service(QStringLiteral("service%1").arg(m_round));
    service.unregisterService(QLatin1String(DesktopNotification::Service));
    service.unregisterObject(QLatin1String(DesktopNotification::Path));
    QDBusConnection::disconnectFromBus(QStringLiteral("service%1").arg(m_round));
    m_service->deleteLater();
    m_service = nullptr;
}

void TestDesktopNotification::sendSignal(const QString& name, const QList<QVariant>& arguments)
{
    QDBusMessage signal = QDBusMessage::createSignal(QLatin1String(DesktopNotification::Path),
                                                     QLatin1String(DesktopNotification::Interface), name);
    signal.setArguments(arguments);
    QVERIFY(QDBusConnection(QStringLiteral("service%1").arg(m_round)).send(signal));
}

void TestDesktopNotification::bodyListsTheContactsDue()
{
    ContactDocument document;
    CAbonne due;
    due.name = QStringLiteral("Dupont");
    due.firstName = QStringLiteral("Jean");
    due.alarms.append(CAlarme{Dates::make(1, 3, 2026), QStringLiteral("Rappeler")});
    CAbonne later = due;
    later.name = QStringLiteral("Martin");
    later.alarms = {CAlarme{Dates::make(1, 9, 2026), QStringLiteral("Plus tard")}};
    CAbonne birthday;
    birthday.name = QStringLiteral("Lefèvre <b>");
    CDateNaissance date;
    date.date = Dates::make(15, 6, 1970);
    date.warnFlag = 1;
    birthday.dates.append(date);
    document.contacts = {due, later, birthday};
    const FixedClock clock(QDateTime(QDate(2026, 6, 15), QTime(8, 0)));
    const QStringList names = DesktopNotification::dueContacts(document, clock);
    QCOMPARE(names, (QStringList{QStringLiteral("Dupont Jean"), QStringLiteral("Lefèvre <b>")}));
    // Markup in a name is shown as typed.
    QCOMPARE(DesktopNotification::body(names), QStringLiteral("Dupont Jean\nLefèvre &lt;b&gt;"));

    QStringList many;
    for (int i = 0; i < DesktopNotification::MaxNames + 3; ++i)
        many.append(QStringLiteral("N%1").arg(i));
    const QStringList lines = DesktopNotification::body(many).split(u'\n');
    QCOMPARE(lines.size(), DesktopNotification::MaxNames + 1);
    QCOMPARE(lines.last(), StringTable::text(21002).arg(3));
}

void TestDesktopNotification::postsAndAnswersItsAction()
{
    QDBusConnection bus = QDBusConnection::connectToBus(m_address, QStringLiteral("program"));
    {
        DesktopNotification notice(bus);
        QSignalSpy show(&notice, &DesktopNotification::showAlarmsRequested);
        QVERIFY(notice.post(QStringLiteral("/home/u/Carnet.zka"), {QStringLiteral("Dupont Jean")}));
        QCOMPARE(notice.id(), 42u);
        const QList<FakeNotifications::Call> calls = m_service->calls();
        QCOMPARE(calls.size(), 1);
        QCOMPARE(calls[0].appName, QStringLiteral("Zorvik"));
        QCOMPARE(calls[0].summary, StringTable::text(21000).arg(QStringLiteral("Carnet.zka")));
        QCOMPARE(calls[0].body, QStringLiteral("Dupont Jean"));
        QVERIFY(calls[0].actions.contains(QLatin1String(DesktopNotification::ShowAlarmsAction)));
        QCOMPARE(calls[0].actions.at(calls[0].actions.indexOf(QLatin1String(DesktopNotification::ShowAlarmsAction)) + 1),
                 StringTable::text(21001));
        QCOMPARE(calls[0].hints.value(QStringLiteral("desktop-entry")).toString(), QStringLiteral("zorvik"));

        sendSignal(QStringLiteral("ActionInvoked"), {42u, QLatin1String(DesktopNotification::ShowAlarmsAction)});
        QVERIFY(show.wait(10000));
        QCOMPARE(show.size(), 1);
        // A click on the notice itself does the same.
        sendSignal(QStringLiteral("ActionInvoked"), {42u, QStringLiteral("default")});
        QVERIFY(show.wait(10000));

        // Posting again replaces the notice instead of adding one.
        QVERIFY(notice.post(QStringLiteral("Carnet.zka"), {QStringLiteral("Dupont Jean"), QStringLiteral("Martin")}));
        QCOMPARE(m_service->calls().last().replacesId, 42u);
        QCOMPARE(notice.id(), 42u);
    }
    QDBusConnection::disconnectFromBus(QStringLiteral("program"));
}

void TestDesktopNotification::otherNoticesAndClosing()
{
    QDBusConnection bus = QDBusConnection::connectToBus(m_address, QStringLiteral("program2"));
    {
        DesktopNotification notice(bus);
        QSignalSpy show(&notice, &DesktopNotification::showAlarmsRequested);
        QSignalSpy closed(&notice, &DesktopNotification::closed);
        QVERIFY(notice.post(QStringLiteral("a.zka"), {QStringLiteral("X")}));
        const uint id = notice.id();
        // Another program's notice, then ours closed: only the closing concerns us.
        sendSignal(QStringLiteral("ActionInvoked"), {id + 100, QStringLiteral("default")});
        sendSignal(QStringLiteral("NotificationClosed"), {id + 100, 2u});
        sendSignal(QStringLiteral("NotificationClosed"), {id, 2u});
        QVERIFY(closed.wait(10000));
        QCOMPARE(closed.size(), 1);
        QCOMPARE(show.size(), 0);
    }
    QDBusConnection::disconnectFromBus(QStringLiteral("program2"));
}

void TestDesktopNotification::noServiceMeansNoNotice()
{
    cleanup(); // the service leaves the bus
    QDBusConnection bus = QDBusConnection::connectToBus(m_address, QStringLiteral("program3"));
    QVERIFY(!bus.interface()->isServiceRegistered(QLatin1String(DesktopNotification::Service)));
    {
        DesktopNotification notice(bus);
        QVERIFY(!notice.post(QStringLiteral("a.zka"), {QStringLiteral("X")}, 2000));
        QCOMPARE(notice.id(), 0u);
    }
    // Nor on a connection that is not there at all.
    DesktopNotification nowhere(QDBusConnection(QStringLiteral("no such connection")));
    QVERIFY(!nowhere.post(QStringLiteral("a.zka"), {QStringLiteral("X")}));
    QDBusConnection::disconnectFromBus(QStringLiteral("program3"));
    init(); // for cleanup()
}

QTEST_GUILESS_MAIN(TestDesktopNotification)
#include "tst_desktopnotification.moc"
