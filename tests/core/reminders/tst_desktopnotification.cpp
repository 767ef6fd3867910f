// The login check's desktop notice, posted to a fake notification service on a private session
// bus (a dbus-daemon started for the test).

#include "app/StringTable.h"
#include "data/ContactDocument.h"
#include "reminders/DesktopNotification.h"
#include "reminders/FixedClock.h"
#include "FakeNotificationService.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include "TestMain.h"
#include "TestWait.h"

// Checks the notice from both ends: what post() puts on the bus, and what the signals coming back
// lead to. init() gives each test a service connection named after m_round and a fake service
// living in m_serviceThread; cleanup() takes both away. Three of the tests open a second
// connection for the notice, so the traffic really crosses the private bus. They check the
// outgoing side through the service's recorded calls or the notice's id, and sendSignal() plays
// the service's answers. The bus and the thread last for the whole run.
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

    PrivateSessionBus m_bus;
    QString m_address;
    QThread m_serviceThread;
    FakeNotificationService* m_service = nullptr;
    int m_round = 0;
};

void TestDesktopNotification::initTestCase()
{
    m_address = m_bus.start();
    QVERIFY2(!m_address.isEmpty(), "dbus-daemon is needed (Debian package dbus-daemon)");
    m_serviceThread.start();
}

void TestDesktopNotification::cleanupTestCase()
{
    // The thread runs its own event loop, so it has to be told to quit and then waited for:
    // destroying a QThread that still runs aborts the program.
    m_serviceThread.quit();
    m_serviceThread.wait();
}

void TestDesktopNotification::init()
{
    // A fresh service connection per test: the service can be there or not.
    ++m_round;
    QDBusConnection service = QDBusConnection::connectToBus(m_address, QStringLiteral("service%1").arg(m_round));
    QVERIFY(service.isConnected());
    m_service = new FakeNotificationService;
    // post() has its id as soon as it returns, so the reply must arrive while the test thread is
    // still in that call; the service answers from another thread. The move comes before the
    // registration, while no call can reach the object yet.
    m_service->moveToThread(&m_serviceThread);
    QVERIFY(service.registerVirtualObject(QLatin1String(DesktopNotification::Path), m_service));
    QVERIFY(service.registerService(QLatin1String(DesktopNotification::Service)));
}

// The name and the path are given up explicitly, because disconnectFromBus() leaves the connection
// open while a QDBusConnection object, here the local one, still refers to it. The service object
// goes last, deleted by its own thread's event loop.
void TestDesktopNotification::cleanup()
{
    QDBusConnection service(QStringLiteral("service%1").arg(m_round));
    service.unregisterService(QLatin1String(DesktopNotification::Service));
    service.unregisterObject(QLatin1String(DesktopNotification::Path));
    QDBusConnection::disconnectFromBus(QStringLiteral("service%1").arg(m_round));
    m_service->deleteLater();
    m_service = nullptr;
}

// Sends from the service's own connection, as a real service would. A failed QVERIFY leaves only
// this helper; the calling test goes on.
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
    // On 15 June 2026 the alarm of 1 March has passed and counts, the one of 1 September does not,
    // and the 1970 birthday falls on the day itself. A contact without a first name is listed with
    // no trailing space.
    const FixedClock clock(QDateTime(QDate(2026, 6, 15), QTime(8, 0)));
    const QStringList names = DesktopNotification::dueContacts(document, clock);
    QCOMPARE(names, (QStringList{QStringLiteral("Dupont Jean"), QStringLiteral("Lefèvre <b>")}));
    // Markup in a name is shown as typed.
    QCOMPARE(DesktopNotification::body(names), QStringLiteral("Dupont Jean\nLefèvre &lt;b&gt;"));

    QStringList many;
    // Three names too many: the body has MaxNames lines and one more that gives the number left
    // out, 3.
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
        const QList<FakeNotificationService::Call> calls = m_service->calls();
        QCOMPARE(calls.size(), 1);
        QCOMPARE(calls[0].appName, QStringLiteral("Zorvik"));
        QCOMPARE(calls[0].summary, StringTable::text(21000).arg(QStringLiteral("Carnet.zka")));
        QCOMPARE(calls[0].body, QStringLiteral("Dupont Jean"));
        QVERIFY(calls[0].actions.contains(QLatin1String(DesktopNotification::ShowAlarmsAction)));
        // Actions travel as one flat list of key, label, key, label, so the label stands right
        // after its key.
        QCOMPARE(calls[0].actions.at(calls[0].actions.indexOf(QLatin1String(DesktopNotification::ShowAlarmsAction)) + 1),
                 StringTable::text(21001));
        QCOMPARE(calls[0].hints.value(QStringLiteral("desktop-entry")).toString(), QStringLiteral("zorvik"));

        // Ids are unsigned on the bus, hence 42u: a plain 42 would be sent as a signed integer,
        // which is another D-Bus type.
        sendSignal(QStringLiteral("ActionInvoked"), {42u, QLatin1String(DesktopNotification::ShowAlarmsAction)});
        QVERIFY(show.wait(TestWait::DoneMs));
        QCOMPARE(show.size(), 1);
        // A click on the notice itself does the same.
        sendSignal(QStringLiteral("ActionInvoked"), {42u, QStringLiteral("default")});
        QVERIFY(show.wait(TestWait::DoneMs));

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
        // Messages from one sender arrive in the order sent. Once closed is seen, the two foreign
        // signals have been handled too, so the counts of 1 and 0 show that they were ignored and
        // are not just late.
        sendSignal(QStringLiteral("NotificationClosed"), {id, 2u});
        QVERIFY(closed.wait(TestWait::DoneMs));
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
    // The framework calls cleanup() again after this test, and it uses m_service, null since the
    // call above. A new service is set up under the next round number.
    init(); // for cleanup()
}

ZORVIK_TEST_GUILESS_MAIN(TestDesktopNotification)
#include "tst_desktopnotification.moc"
