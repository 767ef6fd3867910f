#include "telephony/TelLinkChannel.h"

#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// A name part made of characters any file name takes.
QString namePart(const QString& text)
{
    QString out;
    for (const QChar c : text) {
        const bool plain = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'.'
                           || c == u'-';
        out += plain ? c : u'_';
    }
    return out.left(40);
}

// The runtime folder, when it is the user's own and closed to everybody else.
QString privateRuntimeFolder(const QProcessEnvironment& environment)
{
    const QString folder = environment.value(QStringLiteral("XDG_RUNTIME_DIR"));
    if (folder.isEmpty() || !QDir::isAbsolutePath(folder))
        return {};
    struct stat info = {};
    if (::lstat(QFile::encodeName(folder).constData(), &info) != 0 || !S_ISDIR(info.st_mode)
        || info.st_uid != ::getuid() || (info.st_mode & 0077) != 0)
        return {};
    return QDir::cleanPath(folder);
}

} // namespace

TelLinkChannel::TelLinkChannel(QObject* parent)
    : QObject(parent)
{
}

TelLinkChannel::~TelLinkChannel()
{
    if (m_server)
        m_server->close(); // removes our own socket
}

QString TelLinkChannel::socketPath(const QProcessEnvironment& environment)
{
    const QString folder = privateRuntimeFolder(environment);
    if (folder.isEmpty())
        return {};
    // A session started from a text console has no display; its id still tells it apart.
    QString display = environment.value(QStringLiteral("WAYLAND_DISPLAY"));
    if (display.isEmpty())
        display = environment.value(QStringLiteral("DISPLAY"));
    const QString session = environment.value(QStringLiteral("XDG_SESSION_ID"));
    const QString path = folder + QStringLiteral("/zorvik-tel-") + namePart(session) + u'-' + namePart(display);
    // Longer than a local socket's address can hold: no hand-over rather than a cut name.
    return QFile::encodeName(path).size() < 100 ? path : QString();
}

bool TelLinkChannel::listen(const QProcessEnvironment& environment)
{
    const QString path = socketPath(environment);
    if (path.isEmpty() || isListening())
        return false;
    // Someone answering on the socket is another copy: its socket stays. Nobody answering: it
    // was left by a copy that ended without removing it.
    if (QFileInfo(path).exists() || QFileInfo(path).isSymLink()) {
        QLocalSocket probe;
        probe.connectToServer(path);
        const bool served = probe.waitForConnected(500);
        probe.abort();
        if (served || QFileInfo(path).isSymLink() || !QLocalServer::removeServer(path))
            return false;
    }
    // No socket options: with them Qt makes the socket elsewhere and renames it into place,
    // which would replace a socket another copy made meanwhile. The folder is the user's alone.
    auto* server = new QLocalServer(this);
    if (!server->listen(path)) {
        delete server;
        return false;
    }
    m_server = server;
    m_path = path;
    connect(m_server, &QLocalServer::newConnection, this, &TelLinkChannel::accept);
    return true;
}

bool TelLinkChannel::isListening() const
{
    return m_server && m_server->isListening();
}

void TelLinkChannel::accept()
{
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, socket, [this, socket] {
            if (!socket->canReadLine() && socket->bytesAvailable() < MaxLinkBytes)
                return;
            const QString uri = QString::fromUtf8(socket->readLine(MaxLinkBytes)).trimmed();
            socket->disconnectFromServer();
            if (!uri.isEmpty())
                emit linkReceived(uri);
        });
    }
}

bool TelLinkChannel::forward(const QString& uri, int timeoutMs, const QProcessEnvironment& environment)
{
    const QString path = socketPath(environment);
    if (path.isEmpty())
        return false;
    QLocalSocket socket;
    socket.connectToServer(path);
    if (!socket.waitForConnected(timeoutMs))
        return false;
    socket.write(uri.left(MaxLinkBytes / 4).toUtf8() + '\n');
    if (!socket.waitForBytesWritten(timeoutMs))
        return false;
    // The other copy reads the line and closes: then the link has arrived.
    if (socket.state() == QLocalSocket::ConnectedState)
        socket.waitForDisconnected(timeoutMs);
    return true;
}
