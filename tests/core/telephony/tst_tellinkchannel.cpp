// The hand-over of `tel:` links between copies of the program: only copies of the same user,
// runtime folder, session and display meet. The second copy is a real process: this test
// program run again with another environment (see forwardAsAnotherCopy).

#include "telephony/TelLinkChannel.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include "TestMain.h"

namespace {

constexpr auto kForwardVariable = "ZORVIK_TEST_FORWARD_LINK";
constexpr auto kExpectVariable = "ZORVIK_TEST_FORWARD_EXPECTED";

QProcessEnvironment environment(const QString& runtime, const QString& display = QStringLiteral(":0"),
                                const QString& session = QStringLiteral("3"))
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    env.insert(QStringLiteral("DISPLAY"), display);
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.insert(QStringLiteral("XDG_SESSION_ID"), session);
    return env;
}

bool makePrivateFolder(const QString& path)
{
    return QDir().mkpath(path) && QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// A socket file nobody serves, as a copy that crashed leaves it.
bool leaveStaleSocket(const QString& path)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    const QByteArray name = QFile::encodeName(path);
    if (fd < 0 || size_t(name.size()) >= sizeof address.sun_path)
        return false;
    memcpy(address.sun_path, name.constData(), size_t(name.size()));
    const bool bound = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return bound && QFile::exists(path);
}

} // namespace

class TestTelLinkChannel : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_a;
    QString m_b;

    // This program, run as another copy with that environment, forwards the link; true when
    // it found a copy to take it, as it reports by its exit code.
    int forwardFromAnotherCopy(const QProcessEnvironment& base, const QString& uri, bool expected)
    {
        QProcessEnvironment env = base;
        env.insert(QString::fromLatin1(kForwardVariable), uri);
        env.insert(QString::fromLatin1(kExpectVariable), expected ? QStringLiteral("1") : QStringLiteral("0"));
        QProcess copy;
        copy.setProcessEnvironment(env);
        copy.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QSignalSpy finished(&copy, &QProcess::finished);
        // The area's program runs the test its first argument names, then QTest's own arguments.
        copy.start(QCoreApplication::applicationFilePath(),
                   {QStringLiteral(ZORVIK_TEST_NAME), QStringLiteral("forwardAsAnotherCopy")});
        // The event loop runs meanwhile, so that this copy's channel takes the link.
        if (!finished.wait(60000))
            copy.kill();
        return copy.exitStatus() == QProcess::NormalExit ? copy.exitCode() : -1;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_a = m_dir.filePath(QStringLiteral("run-a"));
        m_b = m_dir.filePath(QStringLiteral("run-b"));
        QVERIFY(makePrivateFolder(m_a));
        QVERIFY(makePrivateFolder(m_b));
    }

    // Run as a child by the other tests; skipped when run on its own.
    void forwardAsAnotherCopy()
    {
        const QString uri = qEnvironmentVariable(kForwardVariable);
        if (uri.isEmpty())
            QSKIP("run by twoCopiesMeetOnlyInTheirOwnSession");
        const bool expected = qEnvironmentVariable(kExpectVariable) == u"1";
        QCOMPARE(TelLinkChannel::forward(uri, 2000), expected);
    }

    void socketNamedForTheSessionAndDisplay()
    {
        const QString path = TelLinkChannel::socketPath(environment(m_a, QStringLiteral(":1"), QStringLiteral("c2")));
        QCOMPARE(path, m_a + QStringLiteral("/zorvik-tel-c2-_1"));
        QProcessEnvironment wayland = environment(m_a);
        wayland.insert(QStringLiteral("WAYLAND_DISPLAY"), QStringLiteral("wayland-0"));
        QCOMPARE(TelLinkChannel::socketPath(wayland), m_a + QStringLiteral("/zorvik-tel-3-wayland-0"));
        // A name part cannot leave the folder.
        QCOMPARE(TelLinkChannel::socketPath(environment(m_a, QStringLiteral("../../x"))),
                 m_a + QStringLiteral("/zorvik-tel-3-.._.._x"));
    }

    // Without a runtime folder closed to others there is no hand-over at all: never a guessable
    // name in a shared folder.
    void noPrivateFolderNoHandOver_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<int>("permissions");
        QTest::newRow("unset") << QString() << 0;
        QTest::newRow("relative") << QStringLiteral("run") << 0;
        QTest::newRow("missing") << QStringLiteral("/nonexistent/run") << 0;
        QTest::newRow("open to others") << QStringLiteral("open") << 0755;
        QTest::newRow("shared temporary folder") << QStringLiteral("/tmp") << 0;
    }
    void noPrivateFolderNoHandOver()
    {
        QFETCH(QString, folder);
        QFETCH(int, permissions);
        if (permissions) {
            folder = m_dir.filePath(folder);
            QVERIFY(QDir().mkpath(folder));
            QVERIFY(QFile::setPermissions(folder, QFile::Permissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                                                     | QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther
                                                                     | QFile::ExeOther)));
        }
        const QProcessEnvironment env = environment(folder);
        QCOMPARE(TelLinkChannel::socketPath(env), QString());
        TelLinkChannel channel;
        QVERIFY(!channel.listen(env));
        QVERIFY(!TelLinkChannel::forward(QStringLiteral("tel:1"), 200, env));
    }

    void twoCopiesMeetOnlyInTheirOwnSession()
    {
        TelLinkChannel channel;
        QVERIFY(channel.listen(environment(m_a)));
        QSignalSpy received(&channel, &TelLinkChannel::linkReceived);

        // Another runtime folder (another user, another login), another display, another session.
        QCOMPARE(forwardFromAnotherCopy(environment(m_b), QStringLiteral("tel:+331"), false), 0);
        QCOMPARE(forwardFromAnotherCopy(environment(m_a, QStringLiteral(":1")), QStringLiteral("tel:+332"), false), 0);
        QCOMPARE(forwardFromAnotherCopy(environment(m_a, QStringLiteral(":0"), QStringLiteral("7")),
                                        QStringLiteral("tel:+333"), false),
                 0);
        QCoreApplication::processEvents();
        QCOMPARE(received.size(), 0);

        // The same session: the link arrives.
        QCOMPARE(forwardFromAnotherCopy(environment(m_a), QStringLiteral("tel:+33123456789;ext=12"), true), 0);
        QTRY_COMPARE_WITH_TIMEOUT(received.size(), 1, 20000);
        QCOMPARE(received.at(0).at(0).toString(), QStringLiteral("tel:+33123456789;ext=12"));
    }

    // A socket another copy serves is never taken over; one nobody serves any more is.
    void servedSocketKeptStaleOneReplaced()
    {
        const QProcessEnvironment env = environment(m_a, QStringLiteral(":5"));
        const QString path = TelLinkChannel::socketPath(env);
        QVERIFY(leaveStaleSocket(path));
        TelLinkChannel first;
        QVERIFY(first.listen(env));
        QCOMPARE(first.path(), path);

        TelLinkChannel second;
        QVERIFY(!second.listen(env));
        QVERIFY(QFile::exists(path));
        QSignalSpy received(&first, &TelLinkChannel::linkReceived);
        QVERIFY(TelLinkChannel::forward(QStringLiteral("tel:42"), 200, env));
        QTRY_COMPARE(received.size(), 1);
    }
};

ZORVIK_TEST_GUILESS_MAIN(TestTelLinkChannel)
#include "tst_tellinkchannel.moc"
