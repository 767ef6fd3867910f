// What a user learns when an SMTP server refuses, hangs or breaks, and how a mailing cut short
// resumes without sending anybody the message twice.

#include "smtpserver_helper.h"

#include "app/SettingsStore.h"
#include "messaging/MailingJob.h"
#include "messaging/MailingRecord.h"
#include "messaging/SmtpTransport.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonArray>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>
#include <QThread>
#include "TestMain.h"

namespace {

SmtpSettings settingsFor(int port, int timeoutSeconds = 20)
{
    SmtpSettings s;
    s.server = QStringLiteral("127.0.0.1");
    s.port = port;
    s.security = SmtpSettings::None;
    s.sender = MailSender{QStringLiteral("moi@exemple.fr"), QStringLiteral("Moi")};
    s.timeoutSeconds = timeoutSeconds;
    return s;
}

MailRecipient to(const QString& local)
{
    return MailRecipient{MailRecipient::To, local.toUpper(), local + QStringLiteral("@exemple.fr")};
}

QList<MailRecipient> people(std::initializer_list<const char*> locals)
{
    QList<MailRecipient> list;
    for (const char* l : locals)
        list.append(to(QString::fromLatin1(l)));
    return list;
}

MailMessage message(const QList<MailRecipient>& recipients)
{
    MailMessage m;
    m.subject = QStringLiteral("Assemblée générale");
    m.body = QStringLiteral("Bonjour,\nl'assemblée aura lieu jeudi.\n");
    m.recipients = recipients;
    return m;
}

QStringList received(const SmtpTestServer& server)
{
    QStringList out;
    for (int i = 1; i <= server.count(); ++i) {
        for (const QJsonValue& v : server.message(i)[u"rcpt_tos"].toArray())
            out << v.toString();
    }
    return out;
}

// A port on which nothing listens.
int closedPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    return probe.serverPort();
}

// Runs a mailing as the window and the command line do: the next message once one is done,
// stopping at a message that was not accepted.
void runToEnd(MailingJob& job)
{
    while (job.sendNext()) {
        job.wait();
        if (!job.lastDelivery().accepted || !job.recordError().isEmpty())
            break;
    }
}

} // namespace

class TestSmtpFailures : public QObject
{
    Q_OBJECT

private slots:
    void refusedRecipientIsLeftOut()
    {
        SmtpTestServer server;
        QVERIFY2(server.start({QStringLiteral("--refuse-rcpt"), QStringLiteral("b@exemple.fr")}),
                 qPrintable(server.error()));
        SmtpTransport transport(settingsFor(server.port()), QString());
        const MailDelivery d = transport.deliver(message(people({"a", "b", "c", "d"})));
        QVERIFY2(d.accepted, qPrintable(d.error));
        QCOMPARE(d.refused.size(), 1);
        QCOMPARE(d.refused[0].address, QStringLiteral("b@exemple.fr"));
        QVERIFY2(d.refused[0].reason.startsWith(QStringLiteral("550 5.1.1")), qPrintable(d.refused[0].reason));
        QVERIFY(d.refused[0].reason.contains(QStringLiteral("Recipient address rejected")));
        // The escape sequence the server sent is not passed on to the screen.
        QVERIFY(!d.refused[0].reason.contains(QChar(0x1b)));
        QCOMPARE(received(server), (QStringList{"a@exemple.fr", "c@exemple.fr", "d@exemple.fr"}));

        // The compatible yes-or-no form names the refused address.
        QString error;
        QVERIFY(!transport.send(message(people({"b", "e"})), error));
        QVERIFY(error.contains(QStringLiteral("b@exemple.fr")));
        QCOMPARE(server.count(), 2);
    }

    void everyRecipientRefused()
    {
        SmtpTestServer server;
        QVERIFY2(server.start({"--refuse-rcpt", "a@exemple.fr", "--refuse-rcpt", "b@exemple.fr"}),
                 qPrintable(server.error()));
        SmtpTransport transport(settingsFor(server.port()), QString());
        const MailDelivery d = transport.deliver(message(people({"a", "b"})));
        QVERIFY(!d.accepted);
        QVERIFY2(d.failure == MailDelivery::Failure::Refused, qPrintable(d.error));
        QCOMPARE(d.refused.size(), 2);
        QVERIFY2(d.error.contains(QStringLiteral("127.0.0.1:%1").arg(server.port())), qPrintable(d.error));
        QCOMPARE(server.count(), 0);
    }

    // Each failure says what happened, where, and at which step.
    void failureSaysWhy_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<int>("failure");
        QTest::addColumn<QStringList>("expected");
        using F = MailDelivery::Failure;
        QTest::newRow("message refused after DATA")
            << QStringList{"--refuse", "1"} << int(F::Refused)
            << QStringList{"Le serveur 127.0.0.1:", "a refusé le message", "554 5.7.1 Message refused"};
        QTest::newRow("silent from the start")
            << QStringList{"--hang"} << int(F::Timeout)
            << QStringList{"n'a pas répondu pendant 2 secondes", "accueil du serveur"};
        QTest::newRow("silent after the message")
            << QStringList{"--hang-after-data", "1"} << int(F::Timeout)
            << QStringList{"n'a pas répondu pendant 2 secondes", "fin du message"};
        QTest::newRow("connection cut in DATA")
            << QStringList{"--drop-in-data"} << int(F::Connection) << QStringList{"a été coupée"};
        QTest::newRow("wrong password")
            << QStringList{"--user", "moi", "--password", "le-bon"} << int(F::Login)
            << QStringList{"a refusé l'identification de l'utilisateur moi", "535"};
    }
    void failureSaysWhy()
    {
        QFETCH(QStringList, options);
        QFETCH(int, failure);
        QFETCH(QStringList, expected);
        SmtpTestServer server;
        QVERIFY2(server.start(options), qPrintable(server.error()));
        SmtpSettings settings = settingsFor(server.port(), 2);
        const QString password = QStringLiteral("Mauvais-Secret-42");
        if (options.contains(QStringLiteral("--user")))
            settings.user = QStringLiteral("moi");
        SmtpTransport transport(settings, password);
        QElapsedTimer clock;
        clock.start();
        const MailDelivery d = transport.deliver(message(people({"a", "b"})));
        QVERIFY(!d.accepted);
        QCOMPARE(int(d.failure), failure);
        for (const QString& part : expected)
            QVERIFY2(d.error.contains(part), qPrintable(d.error));
        QVERIFY2(!d.error.contains(password) && !d.error.contains(QString::fromLatin1(password.toUtf8().toBase64())),
                 qPrintable(d.error));
        for (const QChar c : d.error)
            QVERIFY(c.unicode() >= 0x20);
        // A silent server is given up after the time allowed, at every step: far sooner than
        // libcurl's own two minutes after DATA.
        QVERIFY2(clock.elapsed() < 60000, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(server.count(), 0);
    }

    void unreachableServerIsNamed()
    {
        const int port = closedPort();
        SmtpTransport transport(settingsFor(port), QString());
        const MailDelivery d = transport.deliver(message(people({"a"})));
        QCOMPARE(d.failure, MailDelivery::Failure::Unreachable);
        QVERIFY2(d.error.startsWith(QStringLiteral("Le serveur 127.0.0.1:%1 n'a pas pu être joint").arg(port)),
                 qPrintable(d.error));
    }

    // "Annuler" does not wait for a server that says nothing: the message is given up at once.
    void abortCutsAHungConnection()
    {
        SmtpTestServer server;
        QVERIFY2(server.start({QStringLiteral("--hang")}), qPrintable(server.error()));
        auto transport = std::make_shared<SmtpTransport>(settingsFor(server.port(), 300), QString());
        MailingJob job(transport, message({}), people({"a", "b", "c"}), {}, 1, nullptr);
        QCOMPARE(job.total(), 3);
        QSignalSpy done(&job, &MailingJob::messageDone);
        QVERIFY(job.sendNext());
        QTest::qWait(300); // let it connect and wait for the greeting; the outcome is the same either way
        job.abort();
        QVERIFY(done.wait(20000)); // the five-minute limit would be far beyond this
        QCOMPARE(done.at(0).at(0).toBool(), false);
        QCOMPARE(job.lastDelivery().failure, MailDelivery::Failure::Cancelled);
        QCOMPARE(job.sent(), 0);
        QVERIFY(!job.sendNext());
        // An abort that comes between two messages is not lost either.
        SmtpTransport idle(settingsFor(server.port(), 300), QString());
        idle.abort();
        QCOMPARE(idle.deliver(message(people({"a"}))).failure, MailDelivery::Failure::Cancelled);
    }

    void cleanServerText_data()
    {
        QTest::addColumn<QString>("raw");
        QTest::addColumn<QString>("shown");
        QTest::newRow("escape sequence") << QStringLiteral("550 no\x1b[2J\x1b[31m such user") << QStringLiteral("550 no [2J [31m such user");
        QTest::newRow("line breaks") << QStringLiteral("451 first\r\nsecond\n") << QStringLiteral("451 first second");
        QTest::newRow("direction override") << QStringLiteral("550 \u202Egpj.exe") << QStringLiteral("550 gpj.exe");
        QTest::newRow("C1 control") << QStringLiteral("550 a\u009bb") << QStringLiteral("550 a b");
        QTest::newRow("plain") << QStringLiteral("250 2.0.0 Ok: queued") << QStringLiteral("250 2.0.0 Ok: queued");
    }
    void cleanServerText()
    {
        QFETCH(QString, raw);
        QFETCH(QString, shown);
        QCOMPARE(MailText::clean(raw), shown);
        QCOMPARE(MailText::clean(QString(500, u'x')).size(), 401);
    }

    // A refused address leaves its packet's others served and the mailing going; a mailing cut
    // short goes on, in a new run, with those who have not received it, and nobody twice.
    void recordAndResume()
    {
        QTemporaryDir dir;
        SettingsStore store(dir.filePath(QStringLiteral("settings.ini")));
        const QString folder = MailingRecord::folderFor(store);
        QCOMPARE(QFileInfo(folder).dir().absolutePath(), QDir(dir.path()).absolutePath());
        const MailMessage model = message({});
        // Two contacts share one address: it gets one copy.
        const QList<MailRecipient> all =
            people({"a", "b", "c", "d", "e", "f", "g"}) + QList<MailRecipient>{MailRecipient{MailRecipient::To, QString(), QStringLiteral("A@Exemple.fr")}};
        const QList<MailRecipient> boss{MailRecipient{MailRecipient::Cc, QStringLiteral("Chef"), QStringLiteral("chef@exemple.fr")}};

        // First run: "c" is refused, the second message's server reply is a refusal that
        // stops the mailing.
        {
            SmtpTestServer server;
            QVERIFY2(server.start({"--refuse-rcpt", "c@exemple.fr", "--refuse", "2"}), qPrintable(server.error()));
            auto record = std::make_shared<MailingRecord>();
            QString error;
            QVERIFY(MailingRecord::open(folder, model, *record, error));
            QVERIFY(record->isEmpty());
            MailingJob job(std::make_shared<SmtpTransport>(settingsFor(server.port()), QString()), model, all, boss, 2,
                           record);
            QCOMPARE(job.total(), 4); // a b | c d | e f | g
            runToEnd(job);
            QCOMPARE(job.sent(), 1);
            QVERIFY(!job.lastDelivery().accepted);
            QVERIFY(job.recordError().isEmpty());
            QCOMPARE(job.refused().size(), 1);
            QCOMPARE(job.refused()[0].address, QStringLiteral("c@exemple.fr"));
            QCOMPARE(received(server), (QStringList{"a@exemple.fr", "b@exemple.fr", "chef@exemple.fr"}));
        }

        // The record is a file of its own, readable by the user only.
        MailingRecord record;
        QString error;
        QVERIFY(MailingRecord::open(folder, model, record, error));
        QVERIFY(record.path().startsWith(folder));
        QCOMPARE(QFileInfo(record.path()).permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
        QCOMPARE(record.receivedCount(), 2);
        QVERIFY(record.hasReceived(QStringLiteral("A@EXEMPLE.FR")));
        QVERIFY(!record.hasReceived(QStringLiteral("c@exemple.fr")));
        QCOMPARE(record.refused().size(), 1);
        QCOMPARE(record.notReceived(all), people({"c", "d", "e", "f", "g"}));
        // Another mailing (another subject) has a record of its own.
        MailMessage other = model;
        other.subject += QStringLiteral(" (rappel)");
        MailingRecord otherRecord;
        QVERIFY(MailingRecord::open(folder, other, otherRecord, error));
        QVERIFY(otherRecord.isEmpty());

        // Second run, resumed: only those who have not received it.
        {
            SmtpTestServer server;
            QVERIFY2(server.start(), qPrintable(server.error()));
            auto resumed = std::make_shared<MailingRecord>();
            QVERIFY(MailingRecord::open(folder, model, *resumed, error));
            MailingJob job(std::make_shared<SmtpTransport>(settingsFor(server.port()), QString()), model, all, boss, 2,
                           resumed);
            QCOMPARE(job.total(), 3); // c d | e f | g
            runToEnd(job);
            QCOMPARE(job.sent(), 3);
            QCOMPARE(received(server), (QStringList{"c@exemple.fr", "d@exemple.fr", "chef@exemple.fr", "e@exemple.fr",
                                                    "f@exemple.fr", "chef@exemple.fr", "g@exemple.fr",
                                                    "chef@exemple.fr"}));
        }
        QVERIFY(MailingRecord::open(folder, model, record, error));
        QCOMPARE(record.receivedCount(), 7);
        QVERIFY(record.notReceived(all).isEmpty());
        QVERIFY(record.refused().isEmpty()); // "c" has it now

        // A third run has nobody left to send to.
        MailingJob nothing(std::make_shared<SmtpTransport>(settingsFor(closedPort()), QString()), model, all, boss, 2,
                           std::make_shared<MailingRecord>(record));
        QCOMPARE(nothing.total(), 0);
        QVERIFY(!nothing.sendNext());

        // A damaged record is reported, never taken for an empty one.
        QFile damaged(record.path());
        QVERIFY(damaged.open(QIODevice::WriteOnly | QIODevice::Truncate));
        damaged.write("{\"format\": \"Zorvik mailing record\", \"version\": 1, \"rece");
        damaged.close();
        QVERIFY(!MailingRecord::open(folder, model, record, error));
        QVERIFY(error.contains(record.path().section(u'/', -1)));
    }
};

ZORVIK_TEST_GUILESS_MAIN(TestSmtpFailures)
#include "tst_smtpfailures.moc"
