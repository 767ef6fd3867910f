#pragma once

// A small HTTP server on a free port of the loopback interface, for what no real server does on
// demand: it records every request (method, path, headers) and answers with what the test
// scripts, including answers that never end, trickle, or are far too large.

#include <QHash>
#include <QList>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>
#include <functional>

class ScriptedHttpServer : public QObject
{
public:
    struct Request
    {
        QByteArray method;
        QByteArray path;
        QHash<QByteArray, QByteArray> headers; // names in lower case
        QByteArray body;
    };
    struct Answer
    {
        QByteArray head = "HTTP/1.1 401 Unauthorized\r\nWWW-Authenticate: Basic realm=\"x\"\r\n";
        QByteArray body;
        // Beyond the body: this many more bytes of filler, sent as fast as the client reads.
        qint64 filler = 0;
        // One byte of the body every this many milliseconds; 0 sends it at once.
        int trickleMs = 0;
    };
    using Script = std::function<Answer(const Request&)>;

    ScriptedHttpServer()
    {
        m_server.listen(QHostAddress::LocalHost, 0);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection())
                serve(socket);
        });
    }

    void setScript(Script script) { m_script = std::move(script); }
    QUrl root(const QString& host = QStringLiteral("127.0.0.1")) const
    {
        return QUrl(QStringLiteral("http://%1:%2/").arg(host).arg(m_server.serverPort()));
    }
    const QList<Request>& requests() const { return m_requests; }
    void clear() { m_requests.clear(); }
    // Bytes sent so far, filler included.
    qint64 sent() const { return m_sent; }

private:
    void serve(QTcpSocket* socket)
    {
        auto buffer = std::make_shared<QByteArray>();
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket, buffer] {
            *buffer += socket->readAll();
            const qsizetype end = buffer->indexOf("\r\n\r\n");
            if (end < 0)
                return;
            Request request;
            const QList<QByteArray> lines = buffer->left(end).split('\n');
            const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
            request.method = first.value(0);
            request.path = first.value(1);
            for (qsizetype i = 1; i < lines.size(); ++i) {
                const qsizetype colon = lines[i].indexOf(':');
                if (colon > 0)
                    request.headers.insert(lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed());
            }
            const qsizetype length = request.headers.value("content-length").toLongLong();
            if (buffer->size() < end + 4 + length)
                return;
            request.body = buffer->mid(end + 4, length);
            buffer->remove(0, end + 4 + length);
            m_requests.append(request);
            answer(socket, m_script ? m_script(request) : Answer());
        });
    }

    void answer(QTcpSocket* socket, const Answer& a)
    {
        QByteArray head = a.head;
        head += "Content-Length: " + QByteArray::number(a.body.size() + a.filler) + "\r\nConnection: close\r\n\r\n";
        m_sent += head.size();
        socket->write(head);
        if (a.trickleMs > 0) {
            auto* timer = new QTimer(socket);
            auto rest = std::make_shared<QByteArray>(a.body);
            connect(timer, &QTimer::timeout, socket, [this, socket, rest] {
                if (rest->isEmpty())
                    return;
                socket->write(rest->left(1));
                rest->remove(0, 1);
                ++m_sent;
            });
            timer->start(a.trickleMs);
            return;
        }
        socket->write(a.body);
        m_sent += a.body.size();
        if (a.filler <= 0)
            return;
        auto left = std::make_shared<qint64>(a.filler);
        const auto more = [this, socket, left] {
            static const QByteArray chunk(64 * 1024, 'x');
            while (*left > 0 && socket->bytesToWrite() < 4 * chunk.size()) {
                const qint64 n = std::min<qint64>(*left, chunk.size());
                socket->write(chunk.constData(), n);
                *left -= n;
                m_sent += n;
            }
        };
        connect(socket, &QTcpSocket::bytesWritten, socket, more);
        more();
    }

    QTcpServer m_server;
    Script m_script;
    QList<Request> m_requests;
    qint64 m_sent = 0;
};
