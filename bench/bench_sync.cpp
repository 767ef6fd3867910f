// Time and memory of a CardDAV sync of a large contact file: the first sync sends every contact,
// the second finds nothing to do, a third from an empty file on another machine fetches them all.
//
//   bench_sync [COUNT]                       starts its own Radicale on a free local port
//   bench_sync COUNT URL USER                the password on standard input
//
// Prints figures; asserts nothing.

#include "data/ContactDocument.h"
#include "sync/CardDavSync.h"
#include "sync/SyncState.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>
#include <cstdio>

namespace {

long peakKilobytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    }
    return -1;
}

CAbonne makeContact(int i)
{
    CAbonne c;
    c.name = QStringLiteral("Nom%1").arg(i, 5, 10, QLatin1Char('0'));
    c.firstName = QStringLiteral("Prénom%1").arg(i % 97);
    c.company = QStringLiteral("Société %1").arg(i % 211);
    c.notes = QStringLiteral("Notes du contact %1\r\nsur deux lignes").arg(i);
    CTelephone phone;
    phone.type = CTelephone::Mobile;
    phone.number = QStringLiteral("06 %1").arg(i, 8, 10, QLatin1Char('0'));
    c.phones.append(phone);
    CAdresse mail;
    mail.type = CAdresse::Email;
    mail.text = QStringLiteral("contact%1@example.org").arg(i);
    c.addresses.append(mail);
    CAdresse home;
    home.type = CAdresse::Home;
    home.text = QStringLiteral("%1 rue des Essais\r\n75000 Paris").arg(i);
    c.addresses.append(home);
    return c;
}

struct Radicale
{
    QTemporaryDir dir;
    QProcess process;
    quint16 port = 0;

    bool start(const QString& user, const QString& password)
    {
        QTcpServer probe;
        if (!probe.listen(QHostAddress::LocalHost, 0))
            return false;
        port = probe.serverPort();
        probe.close();
        const QString storage = dir.filePath(QStringLiteral("collections"));
        const QString book = storage + QStringLiteral("/collection-root/") + user + QStringLiteral("/bench");
        QDir().mkpath(book);
        QFile props(book + QStringLiteral("/.Radicale.props"));
        QFile users(dir.filePath(QStringLiteral("users")));
        QFile config(dir.filePath(QStringLiteral("config")));
        if (!props.open(QIODevice::WriteOnly) || !users.open(QIODevice::WriteOnly) || !config.open(QIODevice::WriteOnly))
            return false;
        props.write("{\"D:displayname\": \"bench\", \"tag\": \"VADDRESSBOOK\"}");
        users.write(user.toUtf8() + ':' + password.toUtf8() + '\n');
        config.write(QStringLiteral("[server]\nhosts = 127.0.0.1:%1\n[auth]\ntype = htpasswd\nhtpasswd_filename = %2\n"
                                    "htpasswd_encryption = plain\ndelay = 0\n[storage]\nfilesystem_folder = %3\n"
                                    "[rights]\ntype = owner_only\n[web]\ntype = none\n"
                                    "[logging]\nlevel = warning\n")
                         .arg(port)
                         .arg(users.fileName(), storage)
                         .toUtf8());
        props.close();
        users.close();
        config.close();
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(QStringLiteral("radicale"), {QStringLiteral("--config"), config.fileName()});
        if (!process.waitForStarted(5000))
            return false;
        for (int attempt = 0; attempt < 100 && process.state() == QProcess::Running; ++attempt) {
            QTcpSocket socket;
            socket.connectToHost(QHostAddress::LocalHost, port);
            if (socket.waitForConnected(200))
                return true;
            QThread::msleep(100);
        }
        return false;
    }

    ~Radicale()
    {
        process.kill();
        process.waitForFinished(5000);
    }
};

CardDavSync::Report run(ContactDocument& document, SyncState& state, const CardDavSync::Settings& settings,
                        const char* label, QTextStream& out)
{
    CardDavSync engine(document, state, VcardImportContext());
    CardDavSync::Report report;
    QEventLoop loop;
    QObject::connect(&engine, &CardDavSync::finished, &loop, [&](const CardDavSync::Report& r) {
        report = r;
        loop.quit();
    });
    QElapsedTimer timer;
    timer.start();
    engine.start(settings);
    if (engine.isRunning())
        loop.exec();
    const double seconds = double(timer.elapsed()) / 1000.0;
    out << label << ": " << seconds << " s, sent " << report.addedRemote + report.changedRemote << ", received "
        << report.addedLocal + report.changedLocal << ", peak memory " << peakKilobytes() / 1024 << " MB"
        << (report.outcome == CardDavSync::Report::Outcome::Done ? "" : "  (did not complete: ")
        << (report.outcome == CardDavSync::Report::Outcome::Done ? QString() : report.errorMessage() + u')') << '\n';
    out.flush();
    return report;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    const QStringList args = app.arguments();
    const int count = args.size() > 1 ? args[1].toInt() : 20000;

    CardDavSync::Settings settings;
    Radicale radicale;
    if (args.size() > 3) {
        settings.server = QUrl(args[2]);
        settings.user = args[3];
        settings.password = QTextStream(stdin).readLine();
    } else {
        settings.user = QStringLiteral("bench");
        settings.password = QStringLiteral("bench-password");
        settings.addressBook = QStringLiteral("bench");
        if (!radicale.start(settings.user, settings.password)) {
            std::fprintf(stderr, "bench_sync: Radicale could not be started\n");
            return 1;
        }
        settings.server = QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(radicale.port));
    }

    ContactDocument document;
    for (int i = 0; i < count; ++i)
        document.contacts.append(makeContact(i));
    out << "contacts: " << count << ", peak memory before sync " << peakKilobytes() / 1024 << " MB\n";

    SyncState state;
    run(document, state, settings, "first sync (upload)", out);
    run(document, state, settings, "second sync (nothing to do)", out);
    ContactDocument other;
    SyncState otherState;
    run(other, otherState, settings, "other machine (download all)", out);
    out << "contacts on the other machine: " << other.contacts.size() << '\n';
    return 0;
}
