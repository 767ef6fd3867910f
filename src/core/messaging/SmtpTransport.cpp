/*
 * Sends each message as one libcurl transfer and reports the outcome as a MailDelivery. deliver()
 * prepares the header lines, the envelope and the MIME parts, then curl_easy_perform() blocks
 * while the callbacks work: traceCallback() feeds the dialogue to an Exchange, and
 * progressCallback() stops the transfer on a cancel or a long silence. When the transfer fails,
 * failureOf() combines libcurl's code with what the Exchange noted. abort() is meant for another
 * thread: it sets m_aborted and shuts down the sockets listed under m_socketLock.
 */
#include "messaging/SmtpTransport.h"

#include "app/StringTable.h"
#include "messaging/MailHeaders.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>
#include <QUrl>

#include <curl/curl.h>

#include <sys/socket.h>
#include <unistd.h>

#include <memory>

namespace {

bool curlReady()
{
    // Once for the process, before any handle: the global set-up is not safe to run twice at once.
    static const bool ready = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    return ready;
}

// These deleters let deliver() return early at any failure without freeing the libcurl objects by
// hand.
struct SlistDeleter
{
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
using Slist = std::unique_ptr<curl_slist, SlistDeleter>;

struct EasyDeleter
{
    void operator()(CURL* curl) const { curl_easy_cleanup(curl); }
};
struct MimeDeleter
{
    void operator()(curl_mime* mime) const { curl_mime_free(mime); }
};

// Adds a copy of the line, so a temporary may be passed. When memory runs out it returns false and
// the list keeps what it had.
bool append(Slist& list, const QByteArray& line)
{
    curl_slist* grown = curl_slist_append(list.get(), line.constData());
    if (!grown)
        return false;
    // For a list that is not empty, grown is the pointer already owned. Without release() first,
    // reset() would free the very list it is given.
    list.release();
    list.reset(grown);
    return true;
}

constexpr char kLoginRefused[] = "login: ";
// Two steps that no command announces: the wait for the server's greeting after connecting, and
// the wait for its verdict once the message text has been sent. commandOf() never returns either
// word.
constexpr QByteArrayView kGreeting = "CONNECT";
constexpr QByteArrayView kEndOfMessage = "END";

QString invalidAddress(const QString& address)
{
    return QStringLiteral("adresse invalide / invalid address: ") + address;
}

MailDelivery localFailure(const QString& error)
{
    return MailDelivery::failed(MailDelivery::Failure::Local, error);
}

// The commands whose replies tell what happened. Anything else the client writes (the lines of
// an AUTH LOGIN exchange, which carry the user name and the password) is never looked at.
QByteArray commandOf(const QByteArray& line)
{
    // Ten characters are enough for the longest prefix tested, "MAIL FROM:". Upper case makes the
    // comparison independent of how the client writes its commands.
    const QByteArray upper = line.left(10).toUpper();
    for (const char* verb : {"EHLO", "HELO", "STARTTLS", "AUTH", "DATA", "RSET", "NOOP", "QUIT"}) {
        if (upper.startsWith(verb))
            return verb;
    }
    if (upper.startsWith("MAIL FROM:"))
        return "MAIL FROM";
    if (upper.startsWith("RCPT TO:"))
        return "RCPT TO";
    return {};
}

// The failures of TLS itself: handshake, certificates, CA file, or a server that does not offer
// the encryption required (CURLE_USE_SSL_FAILED). failureOf() reports them as Security rather than
// as a lost connection.
bool isSecurityError(CURLcode code)
{
    switch (code) {
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_USE_SSL_FAILED:
    case CURLE_SSL_ENGINE_NOTFOUND:
    case CURLE_SSL_ENGINE_SETFAILED:
    case CURLE_SSL_ENGINE_INITFAILED:
    case CURLE_SSL_CRL_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
    case CURLE_SSL_SHUTDOWN_FAILED:
        return true;
    default:
        return false;
    }
}

} // namespace

// Follows the dialogue with the server through libcurl's trace: which command each reply
// answers, which recipients were refused, and when the server last gave a sign of life.
struct SmtpTransport::Exchange
{
    SmtpTransport* transport = nullptr;
    qint64 timeoutMs = 60000;
    QElapsedTimer sinceActivity;
    bool timedOut = false;

    QByteArray pending;               // a reply line not yet complete
    QByteArray step = kGreeting.toByteArray(); // the command whose reply is awaited
    QString recipient;                // the address of the last RCPT TO
    QByteArray replyText;
    bool heardServer = false;
    QByteArray lastReply;
    QByteArray refusal; // the last refusing reply to a command other than RCPT TO
    QList<RefusedRecipient> refused;
    int recipientsTaken = 0;
    bool quitting = false;

    void outgoing(const char* data, size_t size)
    {
        const QByteArray line(data, qsizetype(size));
        const QByteArray command = commandOf(line);
        if (command.isEmpty())
            return;
        if (command == "QUIT") {
            // The leave-taking after an error: its reply says nothing about the message, and the
            // step that failed stays the one to report.
            quitting = true;
            return;
        }
        step = command;
        if (command == "RCPT TO") {
            // Takes the text between the angle brackets, leaving out any parameters after them. It
            // is kept until the reply arrives, because the reply itself need not name the address.
            const qsizetype open = line.indexOf('<');
            const qsizetype close = line.indexOf('>', open + 1);
            recipient = open >= 0 && close > open ? QString::fromUtf8(line.mid(open + 1, close - open - 1)) : QString();
        }
    }

    void incoming(const char* data, size_t size)
    {
        // The data may stop in the middle of a line; the rest waits in pending for the next call.
        pending.append(data, qsizetype(size));
        for (qsizetype end = pending.indexOf('\n'); end >= 0; end = pending.indexOf('\n')) {
            QByteArray line = pending.left(end);
            pending.remove(0, end + 1);
            while (line.endsWith('\r'))
                line.chop(1);
            if (line.size() < 3)
                continue;
            bool isCode = false;
            const int code = line.left(3).toInt(&isCode);
            if (!isCode)
                continue;
            // The texts of a multi-line reply are joined with spaces. "250-SIZE" followed by "250
            // HELP" ends as one call, reply(250, "SIZE HELP").
            if (!replyText.isEmpty())
                replyText += ' ';
            replyText += line.mid(4);
            if (line.size() > 3 && line.at(3) == '-')
                continue; // more lines of the same reply follow
            // std::exchange empties replyText as it passes it on, so the next reply starts afresh.
            reply(code, std::exchange(replyText, QByteArray()));
        }
    }

    // Files one complete reply under the command it answers. The RCPT TO replies are kept apart
    // from refusal: one refused address must not be reported as the refusal of the whole message.
    void reply(int code, const QByteArray& text)
    {
        heardServer = true;
        if (quitting)
            return;
        lastReply = QByteArray::number(code) + ' ' + text;
        // From 400 up the server says no, for now (4xx) or for good (5xx).
        if (code >= 400 && step != "RCPT TO")
            refusal = lastReply;
        if (step == "RCPT TO") {
            // shown() is applied here already, since this text leaves the transport inside the
            // MailDelivery.
            if (code >= 400)
                refused.append(RefusedRecipient{recipient, transport->shown(lastReply)});
            else
                ++recipientsTaken;
        } else if (step == "DATA" && code == 354) {
            // 354 only invites the client to send the text. The next reply is the one that accepts
            // or refuses the message, so it needs a step of its own.
            step = kEndOfMessage.toByteArray();
        }
    }

    // The two steps that are not commands get a readable text; the others are named by their SMTP
    // command.
    QString stepName() const
    {
        if (step == kGreeting)
            return StringTable::text(20252);
        if (step == kEndOfMessage)
            return StringTable::text(20253);
        return QString::fromLatin1(step);
    }
};

namespace {

// libcurl calls this for each piece of the trace. Commands and replies arrive here in clear even
// when the connection is encrypted. Message data and TLS records only restart the silence timer,
// so a long attachment still being sent does not count as silence; libcurl's own remarks do not
// restart it.
int traceCallback(CURL*, curl_infotype type, char* data, size_t size, void* context)
{
    auto* exchange = static_cast<SmtpTransport::Exchange*>(context);
    switch (type) {
    case CURLINFO_HEADER_IN:
        exchange->sinceActivity.restart();
        exchange->incoming(data, size);
        break;
    case CURLINFO_HEADER_OUT:
        exchange->sinceActivity.restart();
        exchange->outgoing(data, size);
        break;
    case CURLINFO_DATA_IN:
    case CURLINFO_DATA_OUT:
    case CURLINFO_SSL_DATA_IN:
    case CURLINFO_SSL_DATA_OUT:
        exchange->sinceActivity.restart();
        break;
    default:
        break;
    }
    return 0;
}

// Called at least once a second while libcurl waits: gives up a cancelled message, and one
// whose server has been silent too long, whatever the step (libcurl's own limits leave the
// wait for the reply after DATA to a fixed time of its own).
int progressCallback(void* context, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    auto* exchange = static_cast<SmtpTransport::Exchange*>(context);
    // Returning 1 makes curl_easy_perform() fail with CURLE_ABORTED_BY_CALLBACK in both cases.
    // deliver() recognises the cancel by m_aborted, and failureOf() the silence by timedOut.
    if (exchange->transport->isAborted())
        return 1;
    if (exchange->sinceActivity.elapsed() > exchange->timeoutMs) {
        exchange->timedOut = true;
        return 1;
    }
    return 0;
}

curl_socket_t openSocketCallback(void* context, curlsocktype, curl_sockaddr* address)
{
    return static_cast<SmtpTransport*>(context)->openSocket(address->family, address->socktype, address->protocol);
}

int closeSocketCallback(void* context, curl_socket_t socket)
{
    static_cast<SmtpTransport*>(context)->closeSocket(socket);
    return 0;
}

} // namespace

// The password is kept as UTF-8 bytes, the form given to libcurl and searched for by shown().
SmtpTransport::SmtpTransport(const SmtpSettings& settings, const QString& password)
    : m_settings(settings)
    , m_password(password.toUtf8())
{
}

SmtpTransport::~SmtpTransport()
{
    m_password.fill('\0');
}

void SmtpTransport::abort()
{
    // Set before the lock is taken. An openSocket() that held the lock earlier has already listed
    // its socket, which the loop then shuts down; a later one sees the flag and opens nothing.
    m_aborted = true;
    // Shutting the connection down wakes libcurl at once, wherever it waits.
    QMutexLocker lock(&m_socketLock);
    for (const int socket : std::as_const(m_sockets))
        ::shutdown(socket, SHUT_RDWR);
}

int SmtpTransport::openSocket(int family, int type, int protocol)
{
    QMutexLocker lock(&m_socketLock);
    // CURL_SOCKET_BAD makes libcurl give up this connection attempt.
    if (m_aborted)
        return CURL_SOCKET_BAD;
    // SOCK_CLOEXEC keeps the connection from being inherited by programs started meanwhile.
    const int socket = ::socket(family, type | SOCK_CLOEXEC, protocol);
    if (socket >= 0)
        m_sockets.append(socket);
    return socket;
}

void SmtpTransport::closeSocket(int socket)
{
    // Removing and closing under the same lock matters: once closed, the number can be given to
    // another file or socket, and abort() must not shut that one down.
    QMutexLocker lock(&m_socketLock);
    m_sockets.removeAll(socket);
    ::close(socket);
}

// Prepares server or libcurl text for display. The test for an empty password is needed, because
// replacing an empty text would put asterisks between all the characters.
QString SmtpTransport::shown(const QByteArray& serverText) const
{
    QString text = MailText::clean(serverText);
    // A server (or a proxy in the way) could echo what it was sent: the password never shows.
    if (!m_password.isEmpty()) {
        const QByteArray user = m_settings.user.toUtf8();
        // The password in clear, then in the base64 forms it takes on the wire: alone, as in AUTH
        // LOGIN, and joined to the user name by zero bytes, as in AUTH PLAIN, without and with the
        // identity in front. For the password "abc", "YWJj" is masked too.
        const QByteArray secrets[] = {m_password, m_password.toBase64(),
                                      QByteArray('\0' + user + '\0' + m_password).toBase64(),
                                      QByteArray(user + '\0' + user + '\0' + m_password).toBase64()};
        for (const QByteArray& secret : secrets)
            text.replace(QString::fromUtf8(secret), QStringLiteral("****"));
    }
    return text;
}

// Everything that can be checked locally is checked before connecting, so an invalid address or an
// unreadable attachment fails without the server being contacted.
MailDelivery SmtpTransport::deliver(const MailMessage& message)
{
    if (m_aborted)
        return MailDelivery::failed(MailDelivery::Failure::Cancelled, StringTable::text(20246));
    if (!curlReady())
        return localFailure(QStringLiteral("libcurl"));
    const QByteArray from = MailHeaders::normalizeAddress(m_settings.sender.address);
    if (from.isEmpty())
        return localFailure(invalidAddress(m_settings.sender.address));

    QUrl url;
    // "smtps" encrypts from the first byte; "smtp" starts in clear, and CURLOPT_USE_SSL below
    // decides whether it must switch to TLS.
    url.setScheme(m_settings.security == SmtpSettings::Tls ? QStringLiteral("smtps") : QStringLiteral("smtp"));
    url.setHost(m_settings.server.trimmed(), QUrl::StrictMode);
    url.setPort(m_settings.port);
    // The port is tested on the setting itself, as the URL alone does not tell why it is unusable.
    // 0 and 65536 are both refused.
    if (m_settings.server.trimmed().isEmpty() || !url.isValid() || m_settings.port <= 0 || m_settings.port > 65535)
        return localFailure(QStringLiteral("serveur SMTP invalide / invalid SMTP server: ") + m_settings.server);

    // Headers of the message, and the envelope: every recipient, Bcc ones only there.
    Slist headers;
    Slist envelope;
    QByteArray to;
    QByteArray cc;
    for (const MailRecipient& r : message.recipients) {
        const QByteArray address = MailHeaders::normalizeAddress(r.address);
        if (address.isEmpty())
            return localFailure(invalidAddress(r.address));
        if (!append(envelope, '<' + address + '>'))
            return localFailure(QStringLiteral("mémoire / memory"));
        // A Bcc recipient gets no list: the address is already in the envelope and must not appear
        // in a header.
        QByteArray* list = r.role == MailRecipient::To ? &to : r.role == MailRecipient::Cc ? &cc : nullptr;
        if (!list)
            continue;
        if (!list->isEmpty())
            *list += ",\r\n ";
        *list += MailHeaders::mailbox(r.name, address, list->isEmpty() ? 4 : 1);
    }
    // 6 and 29 are the lengths of "From: " and "Disposition-Notification-To: ", the width already
    // used on the line.
    const QByteArray fromMailbox = MailHeaders::mailbox(m_settings.sender.name, from, 6);
    const QByteArray receiptMailbox = MailHeaders::mailbox(m_settings.sender.name, from, 29);
    // The chain stops at the first append() that fails. To and Cc are left out when empty, for
    // instance in a message sent to Bcc recipients only.
    bool ok = append(headers, "Date: " + MailHeaders::date(QDateTime::currentDateTime()))
              && append(headers, "From: " + fromMailbox)
              && (to.isEmpty() || append(headers, "To: " + to)) && (cc.isEmpty() || append(headers, "Cc: " + cc))
              && append(headers, "Subject: " + MailHeaders::encodeText(message.subject, 9))
              && append(headers, "Message-ID: " + MailHeaders::messageId(from))
              && (!message.receiptRequested || append(headers, "Disposition-Notification-To: " + receiptMailbox));
    if (!ok)
        return localFailure(QStringLiteral("mémoire / memory"));

    std::unique_ptr<CURL, EasyDeleter> curl(curl_easy_init());
    if (!curl)
        return localFailure(QStringLiteral("libcurl"));
    CURL* h = curl.get();
    std::unique_ptr<curl_mime, MimeDeleter> mime(curl_mime_init(h));

    // libcurl copies this text into the part and applies the quoted-printable encoding while
    // sending.
    const QByteArray text = MailHeaders::crlfText(message.body);
    curl_mimepart* part = curl_mime_addpart(mime.get());
    curl_mime_data(part, text.constData(), size_t(text.size()));
    curl_mime_type(part, "text/plain; charset=UTF-8");
    curl_mime_encoder(part, "quoted-printable");

    for (const QString& path : message.attachments) {
        // Tested now because libcurl reads the file's content only during the transfer, when the
        // dialogue with the server has already begun.
        if (!QFileInfo(path).isReadable())
            return localFailure(path + QStringLiteral(": fichier illisible / unreadable file"));
        part = curl_mime_addpart(mime.get());
        // libcurl names the file itself only in plain quotes, which non-ASCII names cannot use.
        Slist disposition;
        if (curl_mime_filedata(part, QFile::encodeName(path).constData()) != CURLE_OK
            || !append(disposition,
                       "Content-Disposition: " + MailHeaders::attachmentDisposition(QFileInfo(path).fileName())))
            return localFailure(path);
        // curl_mime_filedata() also set a file name on the part; it is cleared so that only the
        // header built above names the file.
        curl_mime_filename(part, nullptr);
        curl_mime_type(part, MailHeaders::attachmentContentType(path).constData());
        curl_mime_encoder(part, "base64");
        // The last argument, 1, hands the list to the part, which frees it later. release() is
        // therefore needed, or the list would be freed twice.
        curl_mime_headers(part, disposition.release(), 1);
    }

    Exchange exchange;
    exchange.transport = this;
    // At least one second, so a setting of 0 or less cannot make each wait expire at once. 30
    // seconds give 30000 ms.
    exchange.timeoutMs = qint64(qMax(1, m_settings.timeoutSeconds)) * 1000;
    exchange.sinceActivity.start();

    const QByteArray urlText = url.toEncoded();
    const QByteArray user = m_settings.user.toUtf8();
    const QByteArray caFile = QFile::encodeName(m_settings.caFile);
    char errorText[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, errorText);
    curl_easy_setopt(h, CURLOPT_URL, urlText.constData());
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
    // Keeps libcurl from using signals for its timeouts, which would be unsuitable in a program
    // with several threads.
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    // CURLUSESSL_ALL makes the transfer fail when the server does not offer TLS, instead of
    // continuing in clear with the login and the message.
    curl_easy_setopt(h, CURLOPT_USE_SSL,
                     long(m_settings.security == SmtpSettings::None ? CURLUSESSL_NONE : CURLUSESSL_ALL));
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
    // 2 requires the certificate to name the host; the option above only checks that it comes from
    // a known authority.
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
    // Without a file of its own the transfer keeps libcurl's default authorities.
    if (!caFile.isEmpty())
        curl_easy_setopt(h, CURLOPT_CAINFO, caFile.constData());
    // No user name means no login at all, and a password that was given is then not used.
    if (!user.isEmpty()) {
        curl_easy_setopt(h, CURLOPT_USERNAME, user.constData());
        curl_easy_setopt(h, CURLOPT_PASSWORD, m_password.constData());
    }
    const long timeout = long(qMax(1, m_settings.timeoutSeconds));
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT, timeout);
    curl_easy_setopt(h, CURLOPT_SERVER_RESPONSE_TIMEOUT, timeout);
    // Under 1 byte per second for the whole timeout counts as stalled, and the transfer ends with
    // CURLE_OPERATION_TIMEDOUT.
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, timeout);
    // Must be on, or libcurl does not call the debug function and the Exchange learns nothing.
    curl_easy_setopt(h, CURLOPT_VERBOSE, 1L); // the trace goes to traceCallback only
    curl_easy_setopt(h, CURLOPT_DEBUGFUNCTION, traceCallback);
    curl_easy_setopt(h, CURLOPT_DEBUGDATA, &exchange);
    // 0 turns the progress calls on. Without it progressCallback() would not run, and neither the
    // cancel flag nor the silence limit would be looked at.
    curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, progressCallback);
    curl_easy_setopt(h, CURLOPT_XFERINFODATA, &exchange);
    curl_easy_setopt(h, CURLOPT_OPENSOCKETFUNCTION, openSocketCallback);
    curl_easy_setopt(h, CURLOPT_OPENSOCKETDATA, this);
    curl_easy_setopt(h, CURLOPT_CLOSESOCKETFUNCTION, closeSocketCallback);
    curl_easy_setopt(h, CURLOPT_CLOSESOCKETDATA, this);
    // A refused recipient is left out; the message goes to the others.
#if LIBCURL_VERSION_NUM >= 0x080200
    curl_easy_setopt(h, CURLOPT_MAIL_RCPT_ALLOWFAILS, 1L);
#else
    // The same option under the name, spelled with three L, that libcurl had before the version
    // tested above.
    curl_easy_setopt(h, CURLOPT_MAIL_RCPT_ALLLOWFAILS, 1L);
#endif
    const QByteArray mailFrom = '<' + from + '>';
    curl_easy_setopt(h, CURLOPT_MAIL_FROM, mailFrom.constData());
    // libcurl keeps pointers to the envelope, the headers and the MIME parts, not copies, so they
    // must stay alive during curl_easy_perform().
    curl_easy_setopt(h, CURLOPT_MAIL_RCPT, envelope.get());
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers.get());
    curl_easy_setopt(h, CURLOPT_MIMEPOST, mime.get());

    const CURLcode result = curl_easy_perform(h);
    // Success is tested before m_aborted: a message the server accepted just as the user cancelled
    // is reported as accepted, so it is not taken for unsent. Accepted can still come with refused
    // recipients.
    if (result == CURLE_OK) {
        MailDelivery done;
        done.accepted = true;
        done.refused = exchange.refused;
        return done;
    }
    if (m_aborted)
        return MailDelivery::failed(MailDelivery::Failure::Cancelled, StringTable::text(20246));

    // libcurl does not fill the error buffer for every failure; the general text of the code then
    // takes its place.
    MailDelivery failure = failureOf(result, exchange, errorText[0] ? QByteArray(errorText) : QByteArray(curl_easy_strerror(result)), h);
    // The recipients refused before the failure are named with it.
    failure.refused = exchange.refused;
    return failure;
}

// The order of the tests decides which cause is named, as several can be true together. A refused
// login, for example, also leaves its reply in refusal, so Login is tested before the general
// refusal.
MailDelivery SmtpTransport::failureOf(int code, const Exchange& exchange, const QByteArray& curlText, void* handle) const
{
    const CURLcode result = CURLcode(code);
    const QString host = MailText::clean(m_settings.server.trimmed()) + u':' + QString::number(m_settings.port);
    const long timeout = long(qMax(1, m_settings.timeoutSeconds));
    const QString detail = shown(curlText);
    // A refusal explains more than the last reply, which may be a later and harmless one.
    const QString reply = shown(exchange.refusal.isEmpty() ? exchange.lastReply : exchange.refusal);
    curl_off_t connectTime = 0;
    curl_easy_getinfo(static_cast<CURL*>(handle), CURLINFO_CONNECT_TIME_T, &connectTime);
    // A server that has spoken was reached, even if libcurl gives no connection time.
    const bool connected = connectTime > 0 || exchange.heardServer;

    // A time limit that ran out before the connection was made is reported here as Unreachable,
    // not as Timeout.
    if (result == CURLE_COULDNT_RESOLVE_HOST || result == CURLE_COULDNT_CONNECT || !connected)
        return MailDelivery::failed(MailDelivery::Failure::Unreachable, StringTable::text(20240).arg(host, detail));
    // timedOut is set by progressCallback(), whose stop has another libcurl code; the second test
    // covers libcurl's own limits. The step tells where the server fell silent.
    if (exchange.timedOut || result == CURLE_OPERATION_TIMEDOUT)
        return MailDelivery::failed(MailDelivery::Failure::Timeout,
                                    StringTable::text(20243).arg(host).arg(timeout).arg(exchange.stepName()));
    if (result == CURLE_LOGIN_DENIED)
        return MailDelivery::failed(MailDelivery::Failure::Login,
                                    StringTable::text(20242).arg(host, MailText::clean(m_settings.user),
                                                                 reply.isEmpty() ? detail : reply));
    if (isSecurityError(result))
        return MailDelivery::failed(MailDelivery::Failure::Security, StringTable::text(20245).arg(host, detail));
    // Each recipient that was tried was refused. The reasons are not in this text: deliver() adds
    // them with the list of refused recipients.
    if (exchange.recipientsTaken == 0 && !exchange.refused.isEmpty())
        return MailDelivery::failed(MailDelivery::Failure::Refused, StringTable::text(20247).arg(host));
    if (!exchange.refusal.isEmpty())
        return MailDelivery::failed(MailDelivery::Failure::Refused, StringTable::text(20241).arg(host, reply));
    // What remains is a connection lost on the way, with no refusal from the server to explain it.
    return MailDelivery::failed(MailDelivery::Failure::Connection,
                                StringTable::text(20244).arg(host, exchange.stepName(), detail));
}

// Recognises the prefix put in front by markLoginRefusal(), which lets a login refusal be told
// apart in a plain error text. The comparison is case-sensitive and looks only at the start.
bool SmtpTransport::isLoginRefusal(const QString& error)
{
    return error.startsWith(QLatin1StringView(kLoginRefused));
}

// Adds the prefix without checking for one already there, so it is to be applied once per text.
QString SmtpTransport::markLoginRefusal(const QString& error)
{
    return QLatin1StringView(kLoginRefused) + error;
}
