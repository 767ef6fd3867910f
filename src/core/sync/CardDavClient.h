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
        bool tooLarge = false;                 // the answer passed the size limit and was cut off
        bool timedOut = false;                 // the answer did not end within the deadline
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
    // Limit for a whole request, however slowly its answer keeps coming (milliseconds).
    void setRequestDeadline(int ms) { m_deadlineMs = ms; }
    // The largest answer read; a larger one fails the request (bytes).
    void setMaxAnswerSize(qint64 bytes) { m_maxAnswer = bytes; }

    static constexpr int DefaultRequestDeadlineMs = 10 * 60 * 1000;
    static constexpr qint64 DefaultMaxAnswerSize = 256LL * 1024 * 1024;

    // A text from a server made fit to show: control characters (escape sequences, line breaks)
    // become spaces, and it is cut at maxLength characters.
    static QString printable(const QString& text, qsizetype maxLength = 300);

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
    int m_deadlineMs = DefaultRequestDeadlineMs;
    qint64 m_maxAnswer = DefaultMaxAnswerSize;
    QList<QNetworkReply*> m_replies;
};
