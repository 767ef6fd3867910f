#include "messaging/SmtpTransport.h"

#include "messaging/MailHeaders.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <curl/curl.h>

#include <memory>

namespace {

bool curlReady()
{
    // Once for the process, before any handle: the global set-up is not safe to run twice at once.
    static const bool ready = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    return ready;
}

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

bool append(Slist& list, const QByteArray& line)
{
    curl_slist* grown = curl_slist_append(list.get(), line.constData());
    if (!grown)
        return false;
    list.release();
    list.reset(grown);
    return true;
}

constexpr char kLoginRefused[] = "login: ";

QString invalidAddress(const QString& address)
{
    return QStringLiteral("adresse invalide / invalid address: ") + address;
}

} // namespace

SmtpTransport::SmtpTransport(const SmtpSettings& settings, const QString& password)
    : m_settings(settings)
    , m_password(password.toUtf8())
{
}

SmtpTransport::~SmtpTransport()
{
    m_password.fill('\0');
}

bool SmtpTransport::send(const MailMessage& message, QString& error)
{
    if (!curlReady()) {
        error = QStringLiteral("libcurl");
        return false;
    }
    const QByteArray from = MailHeaders::normalizeAddress(m_settings.sender.address);
    if (from.isEmpty()) {
        error = invalidAddress(m_settings.sender.address);
        return false;
    }

    QUrl url;
    url.setScheme(m_settings.security == SmtpSettings::Tls ? QStringLiteral("smtps") : QStringLiteral("smtp"));
    url.setHost(m_settings.server.trimmed(), QUrl::StrictMode);
    url.setPort(m_settings.port);
    if (m_settings.server.trimmed().isEmpty() || !url.isValid() || m_settings.port <= 0 || m_settings.port > 65535) {
        error = QStringLiteral("serveur SMTP invalide / invalid SMTP server: ") + m_settings.server;
        return false;
    }

    // Headers of the message, and the envelope: every recipient, Bcc ones only there.
    Slist headers;
    Slist envelope;
    QByteArray to;
    QByteArray cc;
    for (const MailRecipient& r : message.recipients) {
        const QByteArray address = MailHeaders::normalizeAddress(r.address);
        if (address.isEmpty()) {
            error = invalidAddress(r.address);
            return false;
        }
        if (!append(envelope, '<' + address + '>')) {
            error = QStringLiteral("mémoire / memory");
            return false;
        }
        QByteArray* list = r.role == MailRecipient::To ? &to : r.role == MailRecipient::Cc ? &cc : nullptr;
        if (!list)
            continue;
        if (!list->isEmpty())
            *list += ",\r\n ";
        *list += MailHeaders::mailbox(r.name, address, list->isEmpty() ? 4 : 1);
    }
    const QByteArray fromMailbox = MailHeaders::mailbox(m_settings.sender.name, from, 6);
    const QByteArray receiptMailbox = MailHeaders::mailbox(m_settings.sender.name, from, 29);
    bool ok = append(headers, "Date: " + MailHeaders::date(QDateTime::currentDateTime()))
              && append(headers, "From: " + fromMailbox)
              && (to.isEmpty() || append(headers, "To: " + to)) && (cc.isEmpty() || append(headers, "Cc: " + cc))
              && append(headers, "Subject: " + MailHeaders::encodeText(message.subject, 9))
              && append(headers, "Message-ID: " + MailHeaders::messageId(from))
              && (!message.receiptRequested || append(headers, "Disposition-Notification-To: " + receiptMailbox));
    if (!ok) {
        error = QStringLiteral("mémoire / memory");
        return false;
    }

    std::unique_ptr<CURL, EasyDeleter> curl(curl_easy_init());
    if (!curl) {
        error = QStringLiteral("libcurl");
        return false;
    }
    CURL* h = curl.get();
    std::unique_ptr<curl_mime, MimeDeleter> mime(curl_mime_init(h));

    const QByteArray text = MailHeaders::crlfText(message.body);
    curl_mimepart* part = curl_mime_addpart(mime.get());
    curl_mime_data(part, text.constData(), size_t(text.size()));
    curl_mime_type(part, "text/plain; charset=UTF-8");
    curl_mime_encoder(part, "quoted-printable");

    for (const QString& path : message.attachments) {
        if (!QFileInfo(path).isReadable()) {
            error = path + QStringLiteral(": fichier illisible / unreadable file");
            return false;
        }
        part = curl_mime_addpart(mime.get());
        // libcurl names the file itself only in plain quotes, which non-ASCII names cannot use.
        Slist disposition;
        if (curl_mime_filedata(part, QFile::encodeName(path).constData()) != CURLE_OK
            || !append(disposition,
                       "Content-Disposition: " + MailHeaders::attachmentDisposition(QFileInfo(path).fileName()))) {
            error = path;
            return false;
        }
        curl_mime_filename(part, nullptr);
        curl_mime_type(part, MailHeaders::attachmentContentType(path).constData());
        curl_mime_encoder(part, "base64");
        curl_mime_headers(part, disposition.release(), 1);
    }

    const QByteArray urlText = url.toEncoded();
    const QByteArray user = m_settings.user.toUtf8();
    const QByteArray caFile = QFile::encodeName(m_settings.caFile);
    char errorText[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, errorText);
    curl_easy_setopt(h, CURLOPT_URL, urlText.constData());
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_USE_SSL,
                     long(m_settings.security == SmtpSettings::None ? CURLUSESSL_NONE : CURLUSESSL_ALL));
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!caFile.isEmpty())
        curl_easy_setopt(h, CURLOPT_CAINFO, caFile.constData());
    if (!user.isEmpty()) {
        curl_easy_setopt(h, CURLOPT_USERNAME, user.constData());
        curl_easy_setopt(h, CURLOPT_PASSWORD, m_password.constData());
    }
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT, long(m_settings.timeoutSeconds));
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, long(m_settings.timeoutSeconds));
    const QByteArray mailFrom = '<' + from + '>';
    curl_easy_setopt(h, CURLOPT_MAIL_FROM, mailFrom.constData());
    curl_easy_setopt(h, CURLOPT_MAIL_RCPT, envelope.get());
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers.get());
    curl_easy_setopt(h, CURLOPT_MIMEPOST, mime.get());

    const CURLcode result = curl_easy_perform(h);
    if (result == CURLE_OK)
        return true;
    long code = 0;
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &code);
    error = QString::fromUtf8(errorText[0] ? errorText : curl_easy_strerror(result));
    if (code > 0)
        error += QStringLiteral(" (%1)").arg(code);
    if (result == CURLE_LOGIN_DENIED)
        error.prepend(QLatin1StringView(kLoginRefused));
    return false;
}

bool SmtpTransport::isLoginRefusal(const QString& error)
{
    return error.startsWith(QLatin1StringView(kLoginRefused));
}
