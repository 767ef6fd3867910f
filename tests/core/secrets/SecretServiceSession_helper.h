/*
 * Runs the bus and keyring daemons as child processes and keeps the environment that leads to
 * them. The calls have an order: startBus() creates the folders and fills m_env, startKeyring()
 * launches the keyring with that environment, and enter() copies it into the current process. Both
 * start methods report failure as text, and the later steps rely on startBus() having succeeded.
 * stop() ends the daemons, and the temporary folder goes away with the object.
 */
#pragma once

#include "TestWait.h"

// A private D-Bus session bus with a real Secret Service (gnome-keyring-daemon, its login keyring
// created and unlocked in a temporary home), for the tests of everything that keeps passwords.
// The bus has no activatable services: until startKeyring() nothing answers for secrets, the
// way a desktop without a keyring behaves.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QString>
#include <QTemporaryDir>
#include <QTest>

class SecretServiceSession
{
public:
    SecretServiceSession() = default;
    SecretServiceSession(const SecretServiceSession&) = delete;
    SecretServiceSession& operator=(const SecretServiceSession&) = delete;
    // Ends the daemons before the members are destroyed, while their folder still exists.
    ~SecretServiceSession() { stop(); }

    // Starts the bus; empty text on success, else what went wrong.
    QString startBus()
    {
        if (!m_dir.isValid())
            return QStringLiteral("no temporary folder");
        const QString home = m_dir.filePath(QStringLiteral("home"));
        const QString runtime = m_dir.filePath(QStringLiteral("run"));
        QDir().mkpath(home + QStringLiteral("/.local/share"));
        QDir().mkpath(runtime);
        // The XDG base directory rules require the runtime folder to be accessible to its owner
        // alone, hence mode 0700.
        QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

        const QString config = m_dir.filePath(QStringLiteral("bus.conf"));
        QFile file(config);
        if (!file.open(QIODevice::WriteOnly))
            return QStringLiteral("cannot write the bus configuration");
        // With unix:dir= the daemon picks its own socket name inside the runtime folder, so
        // sessions running side by side do not collide. The real address is therefore known only
        // once the daemon prints it.
        file.write("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                   " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                   "<busconfig><type>session</type><listen>unix:dir=");
        file.write(QFile::encodeName(runtime));
        file.write("</listen><auth>EXTERNAL</auth><policy context=\"default\">"
                   "<allow send_destination=\"*\" eavesdrop=\"true\"/><allow eavesdrop=\"true\"/>"
                   "<allow own=\"*\"/></policy></busconfig>\n");
        // Closing flushes the buffered text, which must be on disk before the daemon reads its
        // configuration.
        file.close();

        m_bus.setProgram(QStringLiteral("dbus-daemon"));
        // --nofork keeps the daemon as the very process m_bus tracks, so that stop() can end it.
        // --print-address=1 writes the address to standard output, where it is read below.
        m_bus.setArguments({QStringLiteral("--config-file=") + config, QStringLiteral("--nofork"),
                            QStringLiteral("--nopidfile"), QStringLiteral("--print-address=1")});
        m_bus.start();
        if (!m_bus.waitForStarted(TestWait::DoneMs))
            return QStringLiteral("dbus-daemon does not start: ") + m_bus.errorString();
        // Waiting for a complete line avoids reading half an address. qWaitFor() keeps processing
        // events meanwhile, which lets QProcess collect the output.
        if (!QTest::qWaitFor([this] { return m_bus.canReadLine(); }, 5000))
            return QStringLiteral("dbus-daemon gives no address");
        m_address = QString::fromUtf8(m_bus.readLine().trimmed());

        // Starting from the system environment keeps PATH and the like; only what would lead back
        // to the user's own home, bus or desktop is replaced or removed.
        m_env = QProcessEnvironment::systemEnvironment();
        m_env.insert(QStringLiteral("HOME"), home);
        m_env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));
        m_env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
        m_env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
        m_env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_address);
        m_env.remove(QStringLiteral("DISPLAY"));
        m_env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        m_env.remove(QStringLiteral("XDG_CURRENT_DESKTOP"));
        m_env.remove(QStringLiteral("DESKTOP_SESSION"));
        return {};
    }

    // Starts the keyring on the bus, its login keyring unlocked; empty text on success.
    QString startKeyring()
    {
        m_keyring.setProcessEnvironment(m_env);
        m_keyring.setProgram(QStringLiteral("gnome-keyring-daemon"));
        // --foreground keeps the daemon under m_keyring's control, and --unlock makes it take the
        // login password from standard input.
        m_keyring.setArguments({QStringLiteral("--foreground"), QStringLiteral("--unlock"),
                                QStringLiteral("--components=secrets")});
        m_keyring.start();
        if (!m_keyring.waitForStarted(TestWait::DoneMs))
            return QStringLiteral("gnome-keyring-daemon does not start: ") + m_keyring.errorString();
        m_keyring.write("keyring-test-password");
        // The daemon reads the password up to the end of input, so the channel has to be closed
        // for it to go on.
        m_keyring.closeWriteChannel();
        // A started process is not yet a usable service. Clients can reach it only once it owns
        // its bus name, so that name is polled for up to ten seconds.
        const bool owned = QTest::qWaitFor([this] { return nameHasOwner(QStringLiteral("org.freedesktop.secrets")); },
                                           10000);
        return owned ? QString() : QStringLiteral("the keyring never took org.freedesktop.secrets");
    }

    // Makes this process a client of the private bus, in the temporary home.
    void enter() const
    {
        // This changes the environment of the whole process and stays in force after stop(). Call
        // it before anything here connects to the session bus, because the address is read at
        // connection time.
        for (const QString& name : {QStringLiteral("HOME"), QStringLiteral("XDG_DATA_HOME"),
                                    QStringLiteral("XDG_CONFIG_HOME"), QStringLiteral("XDG_RUNTIME_DIR"),
                                    QStringLiteral("DBUS_SESSION_BUS_ADDRESS")})
            qputenv(name.toLatin1().constData(), m_env.value(name).toLocal8Bit());
        // Dropping QTKEYCHAIN_BACKEND as well keeps an inherited setting from choosing the
        // password store for the tests.
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "XDG_CURRENT_DESKTOP", "DESKTOP_SESSION",
                                 "QTKEYCHAIN_BACKEND"})
            qunsetenv(name);
    }

    QProcessEnvironment environment() const { return m_env; }
    // Empty until startBus() has filled m_env, so homeContains() is meaningful only after that.
    QString home() const { return m_env.value(QStringLiteral("HOME")); }

    // Whether a file under the temporary home holds these bytes (a secret written in clear).
    bool homeContains(const QByteArray& bytes) const
    {
        return folderContains(home(), bytes);
    }

    void stop()
    {
        // The keyring goes first because it is a client of the bus. Processes that are not running
        // are skipped, so calling stop() again, as the destructor does, is harmless.
        for (QProcess* process : {&m_keyring, &m_bus}) {
            if (process->state() != QProcess::NotRunning) {
                process->terminate();
                // Each daemon gets three seconds to exit by itself before it is killed.
                if (!process->waitForFinished(3000)) {
                    process->kill();
                    process->waitForFinished(3000);
                }
            }
        }
    }

private:
    // Asks through a separate dbus-send process given m_env, so the check works before enter() and
    // opens no bus connection in the test process.
    bool nameHasOwner(const QString& name) const
    {
        QProcess send;
        send.setProcessEnvironment(m_env);
        send.start(QStringLiteral("dbus-send"),
                   {QStringLiteral("--session"), QStringLiteral("--print-reply"),
                    QStringLiteral("--dest=org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                    QStringLiteral("org.freedesktop.DBus.NameHasOwner"), QStringLiteral("string:") + name});
        // A failed start or a timeout counts as not owned, and the caller's polling simply tries
        // again.
        if (!send.waitForFinished(TestWait::DoneMs))
            return false;
        return send.readAllStandardOutput().contains("boolean true");
    }

    static bool folderContains(const QString& folder, const QByteArray& bytes)
    {
        const QDir dir(folder);
        // Hidden entries must be listed, since the data folder lies under .local.
        for (const QFileInfo& info : dir.entryInfoList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot)) {
            // Linked folders are not entered, which keeps the walk inside the home and free of
            // loops.
            if (info.isDir() && !info.isSymLink()) {
                if (folderContains(info.filePath(), bytes))
                    return true;
            } else if (info.isFile()) {
                QFile file(info.filePath());
                // The comparison is on raw bytes, so the caller must pass the secret in the
                // encoding it would have on disk.
                if (file.open(QIODevice::ReadOnly) && file.readAll().contains(bytes))
                    return true;
            }
        }
        return false;
    }

    // Declared first and so destroyed last: the folder outlives the process objects whose files
    // and socket it holds.
    QTemporaryDir m_dir;
    QProcess m_bus;
    QProcess m_keyring;
    QString m_address;
    QProcessEnvironment m_env;
};
