// Time and memory of a CardDAV sync of a large contact file, against Radicale and Xandikos each
// started on a free local port: a bare client that PUTs the same cards one by one (what the
// server itself costs), then the first sync that sends every contact (its time against the bare
// client's), a second that finds nothing to do, and a third from an empty file on another
// machine that fetches them all (addressbook-multiget in batches).
//
//   bench_sync [COUNT [radicale|xandikos|both]]   default 1000 contacts, both servers
//   bench_sync COUNT URL USER                     another server; the password on standard input
//
// Prints figures; asserts nothing.

#include "data/ContactDocument.h"
#include "interchange/Vcard30Writer.h"
#include "sync/CardMapping.h"
#include "sync/CardDavSync.h"
#include "sync/SyncState.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>
#include <cstdio>

namespace {

// Makes numbered contacts, sends them to one or two CardDAV servers and prints how long each step
// takes. main() either starts a local server object and hands its address to benchServer(), or
// runs two syncs directly against a server named on the command line. benchServer() gives the same
// contacts to bareClient() and run(), which each wait in a local event loop until the network work
// is over. A document and its SyncState go together from one run to the next, as the second sync
// relies on what the first left in them. The memory figure is the peak of the whole process so
// far, so it never falls between runs.
long peakKilobytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        // A line such as "VmHWM:   51200 kB" loses its first 6 characters, is trimmed to "51200
        // kB", and its first word gives 51200.
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    }
    // run() divides this by 1024 in integers, so an unknown peak prints as 0 MB.
    return -1;
}

// Depends on i alone, so each server and each run gets the same contacts. The names differ while
// first names repeat every 97 contacts and companies every 211: 1000 gives Nom01000, Prénom30,
// Société 156 and the number "06 00001000". Notes and home address hold a CR LF, so multi-line
// values are part of the load.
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

// A Radicale server living as long as this object, with its files in a temporary folder. port
// means something only after start() has returned true.
struct Radicale
{
    QTemporaryDir dir;
    QProcess process;
    quint16 port = 0;

    bool start(const QString& user, const QString& password)
    {
        // Listening on port 0 makes the system choose a free port. The probe has to be closed
        // before the server can bind the same one.
        QTcpServer probe;
        if (!probe.listen(QHostAddress::LocalHost, 0))
            return false;
        port = probe.serverPort();
        probe.close();
        const QString storage = dir.filePath(QStringLiteral("collections"));
        // The address book is made straight on disk: the properties file written below marks the
        // folder as an address book. For the user bench the path ends in
        // collection-root/bench/bench, which is the bench/ book benchServer() syncs with.
        const QString book = storage + QStringLiteral("/collection-root/") + user + QStringLiteral("/bench");
        QDir().mkpath(book);
        QFile props(book + QStringLiteral("/.Radicale.props"));
        QFile users(dir.filePath(QStringLiteral("users")));
        QFile config(dir.filePath(QStringLiteral("config")));
        if (!props.open(QIODevice::WriteOnly) || !users.open(QIODevice::WriteOnly) || !config.open(QIODevice::WriteOnly))
            return false;
        props.write("{\"D:displayname\": \"bench\", \"tag\": \"VADDRESSBOOK\"}");
        users.write(user.toUtf8() + ':' + password.toUtf8() + '\n');
        // The port replaces %1 first; the two paths are then put in together, so a percent sign in
        // one path can't be taken for the place of the other.
        config.write(QStringLiteral("[server]\nhosts = 127.0.0.1:%1\n[auth]\ntype = htpasswd\nhtpasswd_filename = %2\n"
                                    "htpasswd_encryption = plain\ndelay = 0\n[storage]\nfilesystem_folder = %3\n"
                                    "[rights]\ntype = owner_only\n[web]\ntype = none\n"
                                    "[logging]\nlevel = warning\n")
                         .arg(port)
                         .arg(users.fileName(), storage)
                         .toUtf8());
        // Closing writes out the buffered text, which must be on disk before the server reads it.
        props.close();
        users.close();
        config.close();
        // The server's errors show on the bench's own error stream, while its standard output
        // stays out of the printed figures.
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(QStringLiteral("radicale"), {QStringLiteral("--config"), config.fileName()});
        if (!process.waitForStarted(5000))
            return false;
        // A started process may not be listening yet, so success means a connection was accepted.
        // Refused connections fail quickly, which makes 100 tries about 10 seconds; if each try
        // used its full 200 ms, about 30.
        for (int attempt = 0; attempt < 100 && process.state() == QProcess::Running; ++attempt) {
            QTcpSocket socket;
            socket.connectToHost(QHostAddress::LocalHost, port);
            if (socket.waitForConnected(200))
                return true;
            QThread::msleep(100);
        }
        return false;
    }

    // The process must be gone before its folder is removed: members are destroyed after this
    // body, in reverse order, so dir goes last.
    ~Radicale()
    {
        process.kill();
        process.waitForFinished(5000);
    }
};

// Same life cycle as Radicale, but set up entirely by command-line options and without a password.
struct Xandikos
{
    QTemporaryDir dir;
    QProcess process;
    quint16 port = 0;

    bool start(const QString& user)
    {
        QTcpServer probe;
        if (!probe.listen(QHostAddress::LocalHost, 0))
            return false;
        port = probe.serverPort();
        probe.close();
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // The principal becomes /bench/ for the user bench and must agree with the
        // /bench/contacts/ home that main() passes to benchServer().
        process.start(QStringLiteral("xandikos"),
                      {QStringLiteral("-d"), dir.path(), QStringLiteral("-l"), QStringLiteral("127.0.0.1"),
                       QStringLiteral("-p"), QString::number(port), QStringLiteral("--current-user-principal"),
                       QStringLiteral("/%1/").arg(user), QStringLiteral("--autocreate")});
        if (!process.waitForStarted(5000))
            return false;
        // Three times as many tries as for Radicale, so at least 30 seconds of pauses before
        // giving up.
        for (int attempt = 0; attempt < 300 && process.state() == QProcess::Running; ++attempt) {
            QTcpSocket socket;
            socket.connectToHost(QHostAddress::LocalHost, port);
            if (socket.waitForConnected(200))
                return true;
            QThread::msleep(100);
        }
        return false;
    }

    ~Xandikos()
    {
        process.kill();
        process.waitForFinished(5000);
    }
};

// One request, waited for; the status.
int request(QNetworkAccessManager& network, const QByteArray& method, const QUrl& url, const QByteArray& body,
            const QByteArray& type, const CardDavSync::Settings& settings)
{
    QNetworkRequest request(url);
    // Sent with the first request, so no extra round trip for a login challenge enters the
    // timings.
    request.setRawHeader("Authorization",
                         "Basic " + (settings.user.toUtf8() + ':' + settings.password.toUtf8()).toBase64());
    if (!type.isEmpty())
        request.setRawHeader("Content-Type", type);
    QNetworkReply* reply = network.sendCustomRequest(request, method, body);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    // Without an HTTP answer the attribute is empty and the status is 0.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    reply->deleteLater();
    return status;
}

// The same cards the sync sends, PUT one after the other by the simplest client there is.
double bareClient(const QList<CAbonne>& contacts, const QUrl& book, const CardDavSync::Settings& settings)
{
    // One manager for all the requests lets Qt keep the connection open between PUTs.
    QNetworkAccessManager network;
    const Vcard30Writer writer = CardMapping::cardWriter({});
    QElapsedTimer timer;
    timer.start();
    for (const CAbonne& contact : contacts) {
        // The same uid names the resource and goes into the card. book must end in a slash, or
        // resolved() would replace its last segment instead of adding to it. Writing the card is
        // inside the measured time.
        const QString uid = Vcard30Writer::newUid();
        request(network, "PUT", book.resolved(QUrl(uid + QStringLiteral(".vcf"))), writer.card(contact, uid),
                "text/vcard; charset=utf-8", settings);
    }
    return double(timer.elapsed()) / 1000.0;
}

// The body of an extended MKCOL that creates an address book. name is inserted unescaped, so it
// must hold no XML special characters.
QByteArray mkcol(const QString& name)
{
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?><D:mkcol xmlns:D=\"DAV:\" "
                          "xmlns:C=\"urn:ietf:params:xml:ns:carddav\"><D:set><D:prop><D:resourcetype><D:collection/>"
                          "<C:addressbook/></D:resourcetype><D:displayname>%1</D:displayname></D:prop></D:set></D:mkcol>")
        .arg(name)
        .toUtf8();
}

CardDavSync::Report run(ContactDocument& document, SyncState& state, const CardDavSync::Settings& settings,
                        const char* label, QTextStream& out, double* elapsed = nullptr)
{
    // The engine is new for each run, so what carries over is held by document and state.
    CardDavSync engine(document, state, VcardImportContext());
    CardDavSync::Report report;
    QEventLoop loop;
    // The report is copied because the reference need not outlive the signal.
    QObject::connect(&engine, &CardDavSync::finished, &loop, [&](const CardDavSync::Report& r) {
        report = r;
        loop.quit();
    });
    QElapsedTimer timer;
    timer.start();
    int progressSignals = 0;
    QObject::connect(&engine, &CardDavSync::progress, &loop, [&progressSignals](int, int) { ++progressSignals; });
    engine.start(settings);
    loop.exec();
    const double seconds = double(timer.elapsed()) / 1000.0;
    if (elapsed)
        *elapsed = seconds;
    out << label << ": " << seconds << " s, " << progressSignals << " progress signals";
    // The outcome is tested twice because the two texts have different types, a C string and a
    // QString, which one conditional could not simply mix.
    out << ", sent " << report.addedRemote + report.changedRemote << ", received "
        << report.addedLocal + report.changedLocal << ", peak memory " << peakKilobytes() / 1024 << " MB"
        << (report.outcome == CardDavSync::Report::Outcome::Done ? "" : "  (did not complete: ")
        << (report.outcome == CardDavSync::Report::Outcome::Done ? QString() : report.errorMessage() + u')') << '\n';
    out.flush();
    return report;
}

// home must end in a slash: /bench/ gives /bench/bare/ and /bench/bench/. The two books are
// separate so that the sync does not meet the bare client's cards.
void benchServer(const QString& name, const CardDavSync::Settings& base, const QUrl& home, int count,
                 QTextStream& out)
{
    out << "== " << name << ", " << count << " contacts ==\n";
    QList<CAbonne> contacts;
    contacts.reserve(count);
    for (int i = 0; i < count; ++i)
        contacts.append(makeContact(i));

    QNetworkAccessManager network;
    const QUrl bareBook = home.resolved(QUrl(QStringLiteral("bare/")));
    const QUrl syncBook = home.resolved(QUrl(QStringLiteral("bench/")));
    // The statuses are not looked at; on Radicale the bench book already exists on disk by now.
    request(network, "MKCOL", bareBook, mkcol(QStringLiteral("bare")), "application/xml", base);
    request(network, "MKCOL", syncBook, mkcol(QStringLiteral("bench")), "application/xml", base);

    const double bare = bareClient(contacts, bareBook, base);
    out << "bare client, one PUT after the other: " << bare << " s\n";
    out.flush();

    CardDavSync::Settings settings = base;
    // Matches both the display name and the last path segment of syncBook.
    settings.addressBook = QStringLiteral("bench");
    ContactDocument document;
    document.contacts = contacts;
    SyncState state;
    double first = 0;
    run(document, state, settings, "first sync (upload)", out, &first);
    // With 4 s for the bare client and 6 s for the sync this prints 1.5x. The test avoids dividing
    // by zero when the bare run took under a millisecond, as with no contacts.
    out << "first sync against the bare client: " << (bare > 0 ? first / bare : 0) << "x\n";
    run(document, state, settings, "second sync (nothing to do)", out);
    // An empty document with a blank state plays the other machine. After a full download its size
    // equals count.
    ContactDocument other;
    SyncState otherState;
    run(other, otherState, settings, "other machine (download all, multiget)", out);
    out << "contacts on the other machine: " << other.contacts.size() << "\n\n";
    out.flush();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    const QStringList args = app.arguments();
    // Text that is not a number gives 0: "bench_sync radicale" runs both servers with no contacts.
    const int count = args.size() > 1 ? args[1].toInt() : 1000;

    // The program name counts as an argument, so COUNT, URL and USER make four.
    if (args.size() > 3) {
        CardDavSync::Settings settings;
        settings.server = QUrl(args[2]);
        settings.user = args[3];
        settings.password = QTextStream(stdin).readLine();
        ContactDocument document;
        for (int i = 0; i < count; ++i)
            document.contacts.append(makeContact(i));
        SyncState state;
        // The contacts stay in that account afterwards, as nothing here removes them. No address
        // book name is set, unlike in benchServer().
        run(document, state, settings, "first sync (upload)", out);
        run(document, state, settings, "second sync (nothing to do)", out);
        return 0;
    }
    const QString which = args.size() > 2 ? args[2] : QStringLiteral("both");
    CardDavSync::Settings settings;
    settings.user = QStringLiteral("bench");
    settings.password = QStringLiteral("bench-password");
    // Each test excludes only the other server's name, so "both" passes the two of them, and so
    // does an unknown word.
    if (which != QLatin1String("xandikos")) {
        // Scoped to this block, so Radicale is stopped before Xandikos starts and does not disturb
        // its timings.
        Radicale radicale;
        if (!radicale.start(settings.user, settings.password)) {
            std::fprintf(stderr, "bench_sync: Radicale could not be started\n");
            return 1;
        }
        settings.server = QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(radicale.port));
        benchServer(QStringLiteral("Radicale"), settings, settings.server.resolved(QUrl(QStringLiteral("/bench/"))),
                    count, out);
    }
    if (which != QLatin1String("radicale")) {
        Xandikos xandikos;
        if (!xandikos.start(settings.user)) {
            std::fprintf(stderr, "bench_sync: Xandikos could not be started\n");
            return 1;
        }
        settings.server = QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(xandikos.port));
        benchServer(QStringLiteral("Xandikos"), settings,
                    settings.server.resolved(QUrl(QStringLiteral("/bench/contacts/"))), count, out);
    }
    return 0;
}
