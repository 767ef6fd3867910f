/*
 * Sends HTTP requests of any method through one QNetworkAccessManager and turns each finished
 * QNetworkReply into a Reply for the caller's callback. send() enters start(), which builds the
 * request, arms the deadline and the size check and, on an accepted redirect, calls itself again
 * with the same method, body and callback. Both limits mark the reply with a property before
 * aborting it, so the finished handler can tell them from a network error. m_replies lists the
 * requests under way, for the destructor and abortAll(). The server and credentials must be set
 * before the requests that need them.
 */
#include "sync/CardDavClient.h"

#include "app/StringTable.h"

#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QSslError>
#include <QTimer>

namespace {

constexpr int MaxRedirects = 5;

int defaultPort(const QUrl& url)
{
    return url.port(url.scheme() == QLatin1String("https") ? 443 : 80);
}

} // namespace

CardDavClient::CardDavClient(QObject* parent)
    : QObject(parent)
    , m_network(new QNetworkAccessManager(this))
{
    // Redirects are followed here, keeping the method (PROPFIND and REPORT included) and
    // dropping the credentials when the origin changes.
    m_network->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    // The finished handler releases each reply itself with deleteLater().
    m_network->setAutoDeleteReplies(false);
}

CardDavClient::~CardDavClient()
{
    // Nobody waits for these answers any more: no callback may run on a half-destroyed caller.
    for (QNetworkReply* reply : std::as_const(m_replies)) {
        // The order matters: abort() emits finished at once, and a handler still connected would
        // take the reply out of m_replies while this loop walks it.
        disconnect(reply, nullptr, this, nullptr);
        reply->abort();
    }
}

void CardDavClient::setServer(const QUrl& server)
{
    m_server = server;
}

void CardDavClient::setCredentials(const QString& user, const QString& password)
{
    // Builds the header value once for all requests: user "a" with password "b" gives "Basic
    // YTpi".
    m_authorization = "Basic " + (user.toUtf8() + ':' + password.toUtf8()).toBase64();
}

void CardDavClient::setTransferTimeout(int ms)
{
    m_timeoutMs = ms;
}

// Each unwanted character becomes one space, so positions are kept. Length counts UTF-16 units,
// and the ellipsis comes on top: 400 units with a limit of 300 give 301.
QString CardDavClient::printable(const QString& text, qsizetype maxLength)
{
    QString out;
    out.reserve(std::min(text.size(), maxLength));
    for (const QChar c : text) {
        if (out.size() >= maxLength) {
            out += QChar(0x2026);
            break;
        }
        const char16_t u = c.unicode();
        // C0 and C1 controls, DEL, and the marks that reorder or hide text on a terminal.
        const bool control = u < 0x20 || (u >= 0x7F && u <= 0x9F) || (u >= 0x200B && u <= 0x200F)
            || (u >= 0x202A && u <= 0x202E) || (u >= 0x2066 && u <= 0x2069);
        out += control ? QChar(u' ') : c;
    }
    return out;
}

// Also refuses an address with a user name or password inside it, since credentials come through
// setCredentials().
bool CardDavClient::isAcceptableServer(const QUrl& url)
{
    if (!url.isValid() || url.host().isEmpty() || !url.userInfo().isEmpty())
        return false;
    if (url.scheme() == QLatin1String("https"))
        return true;
    if (url.scheme() != QLatin1String("http"))
        return false;
    // Basic authentication in clear goes nowhere but to this machine.
    if (url.host() == QLatin1String("localhost"))
        return true;
    const QHostAddress address(url.host());
    return !address.isNull() && address.isLoopback();
}

bool CardDavClient::sameOrigin(const QUrl& url) const
{
    return url.scheme() == m_server.scheme() && url.host().compare(m_server.host(), Qt::CaseInsensitive) == 0
        && defaultPort(url) == defaultPort(m_server);
}

void CardDavClient::send(const QByteArray& method, const QUrl& url, const QByteArray& body, const Headers& headers,
                         Callback done)
{
    start(method, url, body, headers, std::move(done), 0);
}

void CardDavClient::start(const QByteArray& method, const QUrl& url, const QByteArray& body, const Headers& headers,
                          Callback done, int redirects)
{
    QNetworkRequest request(url);
    request.setTransferTimeout(m_timeoutMs);
    // Listings and ETags must show the server as it is now, which a cached answer would not.
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    for (const auto& [name, value] : headers)
        request.setRawHeader(name, value);
    // A default for the XML queries; a type given by the caller, such as that of a vCard upload,
    // stays.
    if (!body.isEmpty() && !request.hasRawHeader("Content-Type"))
        request.setRawHeader("Content-Type", "application/xml; charset=utf-8");
    // Checked anew for each hop: a redirect to another origin goes out without the header, and one
    // that stays on the server's origin keeps it.
    if (sameOrigin(url) && isAcceptableServer(url) && !m_authorization.isEmpty())
        request.setRawHeader("Authorization", m_authorization);

    QNetworkReply* reply = m_network->sendCustomRequest(request, method, body);
    m_replies.append(reply);
    // An answer is read up to a limit, and within a deadline however slowly it trickles in.
    auto* deadline = new QTimer(reply);
    deadline->setSingleShot(true);
    connect(deadline, &QTimer::timeout, reply, [reply] {
        // Set before abort(), which runs the finished handler at once, and that handler reads the
        // property.
        reply->setProperty("zorvikTimedOut", true);
        reply->abort();
    });
    // Each redirect hop comes through start() and so gets a full deadline of its own.
    deadline->start(m_deadlineMs);
    const qint64 maxAnswer = m_maxAnswer;
    connect(reply, &QNetworkReply::downloadProgress, reply, [reply, maxAnswer](qint64 received, qint64 total) {
        // The announced total stops a large answer before its body arrives; it is -1 when unknown
        // and then never exceeds the limit. The property keeps further progress signals from
        // queuing more aborts.
        if ((received > maxAnswer || total > maxAnswer) && !reply->property("zorvikTooLarge").toBool()) {
            reply->setProperty("zorvikTooLarge", true);
            QMetaObject::invokeMethod(reply, &QNetworkReply::abort, Qt::QueuedConnection);
        }
    });
    connect(reply, &QNetworkReply::finished, this,
            [this, reply, method, body, headers, done = std::move(done), redirects]() mutable {
                // Taken out before the callback runs, so that pending() and abortAll() called from
                // there no longer count this reply.
                m_replies.removeOne(reply);
                reply->deleteLater();
                Reply result;
                result.url = reply->url();
                result.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
                result.error = reply->error();
                // Lower case lets callers look up "etag" however the server spells it.
                for (const auto& [name, value] : reply->rawHeaderPairs())
                    result.headers.insert(name.toLower(), value);
                result.tooLarge = reply->property("zorvikTooLarge").toBool();
                result.timedOut = reply->property("zorvikTimedOut").toBool();
                if (result.tooLarge || result.timedOut) {
                    // A 200 may already have come before the body was cut. Zero makes
                    // transportFailed() true and success() false, and the partial body is not
                    // handed over.
                    result.status = 0;
                    result.errorText = StringTable::text(result.tooLarge ? 20343 : 20344);
                    done(result);
                    return;
                }
                if (result.status == 0) {
                    result.tlsFailure = result.error == QNetworkReply::SslHandshakeFailedError;
                    result.errorText = printable(reply->errorString());
                    done(result);
                    return;
                }
                if (result.status == 301 || result.status == 302 || result.status == 303 || result.status == 307
                    || result.status == 308) {
                    const QUrl target = reply->url().resolved(QUrl::fromEncoded(reply->rawHeader("Location")));
                    // Never from https down to http, never to an address refused as a server.
                    const bool downgrade = reply->url().scheme() == QLatin1String("https")
                        && target.scheme() != QLatin1String("https");
                    // At most five redirects are followed, six requests in all. A refused one
                    // falls through and reaches the caller as an ordinary 3xx answer, which is not
                    // a success.
                    if (redirects < MaxRedirects && target.isValid() && !downgrade && isAcceptableServer(target)) {
                        start(method, target, body, headers, std::move(done), redirects + 1);
                        return;
                    }
                }
                result.body = reply->readAll();
                if (!result.success())
                    result.errorText = QStringLiteral("HTTP %1 %2").arg(result.status).arg(
                        printable(reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString()));
                done(result);
            });
}

// Concerns the replies running now; a request that a callback sends afterwards is not stopped by
// this call.
void CardDavClient::abortAll()
{
    // Queued: an abort finishes its reply at once, and the caller (often in the middle of closing
    // a window) must not see the callbacks run inside this call, no more than any other answer.
    for (QNetworkReply* reply : std::as_const(m_replies))
        QMetaObject::invokeMethod(reply, &QNetworkReply::abort, Qt::QueuedConnection);
}
