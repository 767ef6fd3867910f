// The window's side of the login check's desktop notice: the check (/p) posts one naming the
// contacts due, its action brings the alarm view back; opening a file the usual way posts none.
// The notification daemon is a stand-in on a private session bus.

#include "Features.h"
#include "TestWait.h"
#include "FakeNotificationService.h"
#include "WindowFixture.h"
#include "app/SettingsStore.h"
#include "data/ContactFile.h"
#include "common/CommandTable.h"
#include "document/DocumentSession.h"
#include "reminders/DesktopNotification.h"
#include "reminders/FixedClock.h"
#include "shell/CZorvikDlg.h"

#include <QApplication>
#include <QDBusConnection>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <memory>

// Runs the real main window against a fake notification service. Two connections are involved: the
// window uses the session bus named by the environment, while the fake service has its own named
// connection to the same address. The service is rebuilt for each test, so its record of calls
// starts empty.
class TestLoginNotice : public QObject
{
    Q_OBJECT

public:
    explicit TestLoginNotice(QString busAddress)
        : m_address(std::move(busAddress))
    {
    }

private:
    QString m_address;
    QTemporaryDir m_dir;
    std::unique_ptr<SettingsStore> m_settings;
    FakeFileChooser m_chooser;
    // Fixes today at 15 June 2024. The alarm added in writeFile() is dated 1 June 2024, fourteen
    // days earlier, so it is due whatever the machine's date.
    FixedClock m_clock{QDate(2024, 6, 15)};
    // The fake service lives in this thread so that it can answer D-Bus calls even while the main
    // thread is blocked in window code.
    QThread m_serviceThread;
    FakeNotificationService* m_service = nullptr;
    int m_round = 0;

    // Qt keeps D-Bus connections by name for the whole process. init() raises m_round before
    // connecting, and cleanup() must find the same name, so the counter may not change in between.
    QString serviceName() const { return QStringLiteral("service%1").arg(m_round); }

    // The small document where Dubois has an alarm already due.
    QString writeFile()
    {
        ContactDocument doc = WindowFixture::smallDocument();
        for (CAbonne& c : doc.contacts) {
            if (c.name == QLatin1String("Dubois"))
                c.alarms.append(CAlarme{Dates::make(1, 6, 2024), QStringLiteral("Relancer")});
        }
        // Each call overwrites the same file from a fresh document, so alarms do not pile up from
        // one test to the next.
        const QString path = m_dir.filePath(QStringLiteral("Carnet.zka"));
        ContactFile::save(path, doc);
        return path;
    }

    // Returns a shown window with its document loaded, or null if initialise() fails. QVERIFY
    // cannot be used here because it contains a plain return, so callers must check the pointer
    // themselves.
    std::unique_ptr<CZorvikDlg> startWindow(int startMode)
    {
        // The settings, chooser and clock belong to the test object and must outlive the window.
        // They do: the window is a local of the test slot and is gone before init() replaces
        // m_settings.
        auto window = std::make_unique<CZorvikDlg>(*m_settings, &m_chooser, &m_clock);
        registerAllFeatures(window->registry());
        if (!window->initialise(startMode, writeFile()))
            return nullptr;
        WindowFixture::waitForStartDocument(*window);
        window->show();
        return window;
    }

    static void closeClean(CZorvikDlg& window)
    {
        // Clearing the flag first means close() finds no unsaved changes.
        window.document().modified = false;
        window.close();
    }

private slots:
    void initTestCase()
    {
        // An empty address means the private bus did not start. The failure here makes Qt Test
        // skip the test slots, while cleanupTestCase() still runs; quit() and wait() return at
        // once on a thread that was never started.
        QVERIFY2(!m_address.isEmpty(), "dbus-daemon is needed (Debian package dbus-daemon)");
        m_serviceThread.start();
    }

    void cleanupTestCase()
    {
        m_serviceThread.quit();
        // quit() only asks the event loop to end. Waiting is required because destroying a QThread
        // that is still running aborts the program.
        m_serviceThread.wait();
    }

    void init()
    {
        m_settings = std::make_unique<SettingsStore>(m_dir.filePath(QStringLiteral("settings.ini")));
        ++m_round;
        QDBusConnection service = QDBusConnection::connectToBus(m_address, serviceName());
        QVERIFY(service.isConnected());
        m_service = new FakeNotificationService;
        // The object has no parent, since Qt refuses to move a child object to another thread.
        m_service->moveToThread(&m_serviceThread);
        // The object is registered before the name is claimed, so a client that can see the
        // service also finds the object behind it.
        QVERIFY(service.registerVirtualObject(QLatin1String(DesktopNotification::Path), m_service));
        QVERIFY(service.registerService(QLatin1String(DesktopNotification::Service)));
    }

    void cleanup()
    {
        // This constructor looks up the connection opened in init() by name; it does not open
        // another. The name and object are withdrawn before the service is deleted.
        QDBusConnection service(serviceName());
        service.unregisterService(QLatin1String(DesktopNotification::Service));
        service.unregisterObject(QLatin1String(DesktopNotification::Path));
        QDBusConnection::disconnectFromBus(serviceName());
        // The service belongs to the other thread, so its deletion is left to that thread's event
        // loop.
        m_service->deleteLater();
        m_service = nullptr;
    }

    void loginCheckPostsANoticeWhoseActionShowsTheAlarms()
    {
        auto window = startWindow(DocumentSession::StartCheck);
        QVERIFY(window);
        QVERIFY(window->isAlarmView());
        const QList<FakeNotificationService::Call> calls = m_service->calls();
        QCOMPARE(calls.size(), 1);
        QCOMPARE(calls[0].body, QStringLiteral("Dubois Luc"));
        QVERIFY(calls[0].actions.contains(QLatin1String(DesktopNotification::ShowAlarmsAction)));

        // The user looks at every contact, then clicks the notice's action.
        QVERIFY(window->runCommand(Cmd::Alarms));
        // The command has switched the view off. Without this step the wait below would succeed at
        // once, as the view was already showing.
        QVERIFY(!window->isAlarmView());
        QDBusMessage signal = QDBusMessage::createSignal(QLatin1String(DesktopNotification::Path),
                                                         QLatin1String(DesktopNotification::Interface),
                                                         QStringLiteral("ActionInvoked"));
        // D-Bus arguments are typed: the id must be unsigned, hence the u suffix, and the action
        // key follows it as a string.
        signal.setArguments({42u, QLatin1String(DesktopNotification::ShowAlarmsAction)});
        // Sent from the service's own connection, as a real notification daemon would do.
        QVERIFY(QDBusConnection(serviceName()).send(signal));
        // The signal crosses the bus asynchronously, so the check has to be repeated with the
        // event loop running.
        QTRY_VERIFY_WITH_TIMEOUT(window->isAlarmView(), TestWait::DoneMs);
        QVERIFY(window->isVisible());

        // Turning the view on again later posts no second notice.
        QVERIFY(window->runCommand(Cmd::Alarms));
        // The first call turns the view off and this one turns it on again. The count must stay at
        // 1: the notice belongs to the login check, not to the view.
        QVERIFY(window->runCommand(Cmd::Alarms));
        QCOMPARE(m_service->calls().size(), 1);
        closeClean(*window);
    }

    void openingTheFilePostsNoNotice()
    {
        auto window = startWindow(DocumentSession::StartOpen);
        QVERIFY(window);
        // The same alarm is due here too, so the missing notice below comes from the start mode
        // and not from a lack of alarms.
        QVERIFY(window->isAlarmView()); // the window's own alert, as always
        QCOMPARE(m_service->calls().size(), 0);
        closeClean(*window);
    }
};

// The session bus is chosen by the environment before anything connects to it.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    // Declared before the test object so that it is destroyed after it; the bus stays up as long
    // as the tests can use it.
    PrivateSessionBus bus;
    const QString address = bus.start();
    qputenv("DBUS_SESSION_BUS_ADDRESS", address.toUtf8());
    TestLoginNotice test(address);
    return QTest::qExec(&test, argc, argv);
}

#include "tst_loginnotice.moc"
