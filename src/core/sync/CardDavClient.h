#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QNetworkReply>
#include <QObject>
#include <QPair>
#include <QString>
#include <QUrl>
#include <functional>

class QNetworkAccessManager;

// HTTP for CardDAV on Qt Network, without blocking: every call returns at once and its callback
// runs later in the caller's thread. Certificates are verified (an invalid one fails the request);
// the password goes out as Basic authentication only to the server it was given for, never to a
// server a redirect points to, and never over plain HTTP except to this machine itself.
class CardDavClient : public QObject
{
    Q_OBJECT

public:
    struct Reply
    {
        int status = 0;                        // the HTTP status; 0 when none came
        QNetworkReply::NetworkError error = QNetworkReply::NoError;
        bool tlsFailure = false;               // the certificate or the TLS handshake failed
        QString errorText;                     // for messages; never holds the password
        QByteArray body;
        QHash<QByteArray, QByteArray> headers; // names in lower case
        QUrl url;                              // after redirects

        bool transportFailed() const { return status == 0; }
        bool success() const { return status >= 200 && status <= 299; }
    };
    using Headers = QList<QPair<QByteArray, QByteArray>>;
    using Callback = std::function<void(const Reply&)>;

    explicit CardDavClient(QObject* parent = nullptr);
    ~CardDavClient() override;

    // The server whose origin (scheme, host, port) receives the credentials.
    void setServer(const QUrl& server);
    void setCredentials(const QString& user, const QString& password);
    // Limit for a request that makes no progress (milliseconds).
    void setTransferTimeout(int ms);

    // Whether the address may be used: https, or http to the loopback interface.
    static bool isAcceptableServer(const QUrl& url);

    void send(const QByteArray& method, const QUrl& url, const QByteArray& body, const Headers& headers,
              Callback done);
    // Aborts every request still running; their callbacks run with a failure, later, like any answer.
    void abortAll();
    int pending() const { return int(m_replies.size()); }

private:
    void start(const QByteArray& method, const QUrl& url, const QByteArray& body, const Headers& headers,
               Callback done, int redirects);
    bool sameOrigin(const QUrl& url) const;

    QNetworkAccessManager* m_network;
    QUrl m_server;
    QByteArray m_authorization;
    int m_timeoutMs = 60000;
    QList<QNetworkReply*> m_replies;
};
