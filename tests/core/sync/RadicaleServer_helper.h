/*
 * Runs one server process per object and speaks HTTP to it the way a second client would. start()
 * picks a port, prepares the folder, launches the program and polls until a connection is
 * accepted; the URLs are built from that port, so they mean nothing before it. The port and the
 * folder outlive stop(), so a later start() brings back the same address books at the same
 * addresses. request() blocks its caller while the event loop runs, and both cards() and the
 * Xandikos way of making a book go through it.
 */
#pragma once

// A real CardDAV server for the sync tests on a free port of the loopback interface, its storage
// in a temporary folder: Radicale, with one user in a plain htpasswd file, its address books made
// on disk in its own layout so that a test gets a fresh one in no time; or Xandikos (git-backed,
// without authentication: it ignores the password), its address books made by extended MKCOL.

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

class RadicaleServer
{
public:
    // Decides the launch command, the layout of the URLs and the way an address book is made.
    enum class Kind { Radicale, Xandikos };

    // What came back from one request. The status is 0 when no HTTP answer arrived, and the etag
    // is empty when the server sent none.
    struct Http
    {
        int status = 0;
        QByteArray body;
        QByteArray etag;
    };

    RadicaleServer(QString user = QStringLiteral("alice"), QString password = QStringLiteral("s3cret pass"),
                   Kind kind = Kind::Radicale)
        : m_user(std::move(user))
        , m_password(std::move(password))
        , m_kind(kind)
    {
    }
    explicit RadicaleServer(Kind kind)
        : RadicaleServer(QStringLiteral("alice"), QStringLiteral("s3cret pass"), kind)
    {
    }
    Kind kind() const { return m_kind; }
    QString name() const { return m_kind == Kind::Radicale ? QStringLiteral("radicale") : QStringLiteral("xandikos"); }
    // An object owns its process and its folder, and its destructor kills the one and removes the
    // other, so there can be no copies.
    RadicaleServer(const RadicaleServer&) = delete;
    RadicaleServer& operator=(const RadicaleServer&) = delete;
    ~RadicaleServer() { stop(); }

    // Empty text on success, else what went wrong.
    QString start()
    {
        if (!m_dir.isValid())
            return QStringLiteral("no temporary folder");
        // Port 0 asks the system for a free port. This is done on the first start alone: a restart
        // keeps the port, so the addresses a sync has recorded still fit.
        if (m_port == 0) {
            QTcpServer probe;
            if (!probe.listen(QHostAddress::LocalHost, 0))
                return QStringLiteral("no free port");
            // The probe is destroyed at the end of this block, which frees the port for the server
            // to bind.
            m_port = probe.serverPort();
        }
        if (m_kind == Kind::Xandikos)
            return startXandikos();
        QFile users(m_dir.filePath(QStringLiteral("users")));
        if (!users.open(QIODevice::WriteOnly))
            return QStringLiteral("cannot write the user file");
        // With the default account the file holds the single line "alice:s3cret pass". Closing it
        // flushes the text to disk before the server reads it.
        users.write(m_user.toUtf8() + ':' + m_password.toUtf8() + '\n');
        users.close();
        const QString config = m_dir.filePath(QStringLiteral("config"));
        QFile file(config);
        if (!file.open(QIODevice::WriteOnly))
            return QStringLiteral("cannot write the configuration");
        // The port is filled in first and the two paths together afterwards, so a percent sign in
        // one path cannot be taken for a place to fill. The rights type lets a logged-in user
        // reach the collections under their own name, and a delay of 0 has a wrong password
        // refused without a pause.
        file.write(QStringLiteral("[server]\nhosts = 127.0.0.1:%1\n"
                                  "[auth]\ntype = htpasswd\nhtpasswd_filename = %2\nhtpasswd_encryption = plain\ndelay = 0\n"
                                  "[storage]\nfilesystem_folder = %3\n"
                                  "[rights]\ntype = owner_only\n[web]\ntype = none\n[logging]\nlevel = warning\n")
                       .arg(m_port)
                       .arg(users.fileName(), storage())
                       .toUtf8());
        file.close();

        // The packaged launcher: it runs the system's Python, whatever python3 comes first in PATH.
        m_process.setProgram(QStringLiteral("radicale"));
        m_process.setArguments({QStringLiteral("--config"), config});
        // The server's error output goes straight to the test's own, where a failure to start can
        // be read.
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start();
        if (!m_process.waitForStarted(5000))
            return QStringLiteral("radicale does not start: ") + m_process.errorString();
        // Also ends when the process has exited, so a server that dies on launch is reported at
        // once instead of after 15 seconds. Each try to connect may take up to 200 ms.
        const bool ready = QTest::qWaitFor(
            [this] {
                if (m_process.state() != QProcess::Running)
                    return true;
                QTcpSocket socket;
                socket.connectToHost(QHostAddress::LocalHost, m_port);
                return socket.waitForConnected(200);
            },
            15000);
        // The wait also succeeds for a dead process, so the state has to be looked at again to
        // tell the two cases apart.
        if (!ready || m_process.state() != QProcess::Running)
            return QStringLiteral("radicale does not listen on port %1").arg(m_port);
        return {};
    }

    // Ends the server at once, the way a server that vanishes does.
    void stop()
    {
        // Does nothing when no process runs, so a test may stop the server and the destructor may
        // call this again. Waiting for the end matters for a restart, which needs the port free
        // and the process object idle.
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }

    // A new, empty address book of the user.
    void addAddressBook(const QString& name, const QString& displayName = {})
    {
        // This way goes over HTTP, so the server must already be running. The name shown is
        // escaped because it lands inside XML.
        if (m_kind == Kind::Xandikos) {
            const QByteArray body = QStringLiteral(
                "<?xml version=\"1.0\" encoding=\"utf-8\"?><D:mkcol xmlns:D=\"DAV:\" "
                "xmlns:C=\"urn:ietf:params:xml:ns:carddav\"><D:set><D:prop><D:resourcetype><D:collection/>"
                "<C:addressbook/></D:resourcetype><D:displayname>%1</D:displayname></D:prop></D:set></D:mkcol>")
                                        .arg((displayName.isEmpty() ? name : displayName).toHtmlEscaped())
                                        .toUtf8();
            request("MKCOL", bookUrl(name), body, {{"Content-Type", "application/xml; charset=utf-8"}});
            return;
        }
        // For the book "first" this is collection-root/alice/first below the storage folder. The
        // properties file with its VADDRESSBOOK tag is what makes Radicale see the folder as an
        // address book; no request is needed.
        const QString folder = storage() + QStringLiteral("/collection-root/") + m_user + u'/' + name;
        QDir().mkpath(folder);
        QFile props(folder + QStringLiteral("/.Radicale.props"));
        if (props.open(QIODevice::WriteOnly)) {
            props.write(QStringLiteral("{\"D:displayname\": \"%1\", \"tag\": \"VADDRESSBOOK\"}")
                            .arg(displayName.isEmpty() ? name : displayName)
                            .toUtf8());
        }
    }

    // Of use after start() only, since the port is 0 until then.
    QUrl root() const { return QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(m_port)); }
    // For "first" this gives /alice/first/ on Radicale and /alice/contacts/first/ on Xandikos. The
    // slash at the end matters: resolving "phone-1.vcf" against the URL then lands inside the
    // book, whereas without it the name would replace the book's own.
    QUrl bookUrl(const QString& name) const
    {
        if (m_kind == Kind::Xandikos)
            return root().resolved(QUrl(QStringLiteral("/%1/contacts/%2/").arg(m_user, name)));
        return root().resolved(QUrl(QStringLiteral("/%1/%2/").arg(m_user, name)));
    }
    // Where the user's address books live.
    QUrl homeUrl() const
    {
        if (m_kind == Kind::Xandikos)
            return root().resolved(QUrl(QStringLiteral("/%1/contacts/").arg(m_user)));
        return root().resolved(QUrl(QStringLiteral("/%1/").arg(m_user)));
    }
    QString user() const { return m_user; }
    QString password() const { return m_password; }
    quint16 port() const { return m_port; }

    // A request as another client (a phone) would make it.
    Http request(const QByteArray& method, const QUrl& url, const QByteArray& body = {},
                 const QList<QPair<QByteArray, QByteArray>>& headers = {})
    {
        QNetworkRequest request(url);
        // The credentials go with the first attempt, without waiting for the server to ask for
        // them.
        request.setRawHeader("Authorization", "Basic " + (m_user.toUtf8() + ':' + m_password.toUtf8()).toBase64());
        for (const auto& [name, value] : headers)
            request.setRawHeader(name, value);
        // A body without a stated type is taken for a card, so a PUT can leave the header out; the
        // XML requests in this class name their own.
        if (!body.isEmpty() && !request.hasRawHeader("Content-Type"))
            request.setRawHeader("Content-Type", "text/vcard; charset=utf-8");
        QNetworkReply* reply = m_network.sendCustomRequest(request, method, body);
        // Runs the event loop until the reply is there. Aborting after 15 seconds ends the reply,
        // so the reads below do not touch one that is still in progress.
        if (!QTest::qWaitFor([reply] { return reply->isFinished(); }, 15000))
            reply->abort();
        Http result;
        result.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        result.body = reply->readAll();
        result.etag = reply->rawHeader("ETag");
        reply->deleteLater();
        return result;
    }

    // The card files of an address book (their paths), as the server lists them.
    QStringList cards(const QString& book)
    {
        // Depth 1 lists the book itself along with what it directly holds; the test on the .vcf
        // ending drops the book.
        const Http listing = request("PROPFIND", bookUrl(book),
                                     "<?xml version=\"1.0\"?><propfind xmlns=\"DAV:\"><prop><getetag/></prop></propfind>",
                                     {{"Depth", "1"}, {"Content-Type", "application/xml"}});
        QStringList out;
        qsizetype at = 0;
        // Looking for "href>" works whatever prefix the server gives the tag, but it finds closing
        // tags too. For <D:href>/alice/first/a.vcf</D:href> the first hit yields the path, read
        // from 5 characters further on, the length of "href>". The second hit is the closing tag,
        // and the text after it does not end in .vcf.
        while ((at = listing.body.indexOf("href>", at)) >= 0) {
            const qsizetype end = listing.body.indexOf('<', at);
            const QString href = QString::fromUtf8(listing.body.mid(at + 5, end - at - 5));
            if (href.endsWith(QLatin1String(".vcf")))
                out.append(href);
            at = end;
        }
        out.removeDuplicates();
        return out;
    }

private:
    // Counterpart of start() for Xandikos, called once the port is known. Everything is passed as
    // arguments: the user becomes the principal /alice/, and --autocreate has the server make the
    // directories it lacks.
    QString startXandikos()
    {
        m_process.setProgram(QStringLiteral("xandikos"));
        m_process.setArguments({QStringLiteral("-d"), storage(), QStringLiteral("-l"), QStringLiteral("127.0.0.1"),
                                QStringLiteral("-p"), QString::number(m_port), QStringLiteral("--current-user-principal"),
                                QStringLiteral("/%1/").arg(m_user), QStringLiteral("--autocreate")});
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start();
        if (!m_process.waitForStarted(5000))
            return QStringLiteral("xandikos does not start: ") + m_process.errorString();
        // The same double test as for Radicale, with up to 30 seconds for the server to listen.
        const bool ready = QTest::qWaitFor(
            [this] {
                if (m_process.state() != QProcess::Running)
                    return true;
                QTcpSocket socket;
                socket.connectToHost(QHostAddress::LocalHost, m_port);
                return socket.waitForConnected(200);
            },
            30000);
        if (!ready || m_process.state() != QProcess::Running)
            return QStringLiteral("xandikos does not listen on port %1").arg(m_port);
        return {};
    }

    QString storage() const { return m_dir.filePath(QStringLiteral("collections")); }

    QString m_user;
    QString m_password;
    Kind m_kind = Kind::Radicale;
    // Removed with the object, after the destructor has killed the server, so no process is still
    // writing there.
    QTemporaryDir m_dir;
    QProcess m_process;
    quint16 m_port = 0;
    QNetworkAccessManager m_network;
};
