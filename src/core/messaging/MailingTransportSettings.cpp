/*
 * Moves the mailing's sending choices between the settings store and a MailingTransportSettings
 * value, and turns that value into a transport. read() replaces an unknown kind or security by a
 * default, missing() names the first gap that prevents sending, and create() builds the transport
 * for the chosen kind. create() does not call missing() itself, and the password reaches it as an
 * argument because it is not kept in these settings.
 */
#include "messaging/MailingTransportSettings.h"

#include "app/SettingsStore.h"
#include "messaging/MailHeaders.h"
#include "messaging/MailProgramTransport.h"
#include "messaging/SendmailTransport.h"

namespace {

QString key(const char* name)
{
    return QString::fromLatin1(name);
}

} // namespace

MailingTransportSettings MailingTransportSettings::read(const SettingsStore& store)
{
    MailingTransportSettings s;
    const int kind = store.setting(key("MailingTransport"), int(Smtp));
    // A stored number outside the enum, such as 7, falls back to Smtp instead of being cast to a
    // kind that does not exist.
    s.kind = kind >= Smtp && kind <= MailProgram ? Kind(kind) : Smtp;
    s.smtp.server = store.setting(key("MailingSmtpServer"), QString());
    const int security = store.setting(key("MailingSmtpSecurity"), int(SmtpSettings::StartTls));
    s.smtp.security = security >= SmtpSettings::StartTls && security <= SmtpSettings::None
                          ? SmtpSettings::Security(security)
                          : SmtpSettings::StartTls;
    // Read after the security, because the default port depends on it. The range is not checked
    // here; SmtpTransport::deliver() refuses a port outside 1 to 65535.
    s.smtp.port = store.setting(key("MailingSmtpPort"), SmtpSettings::defaultPort(s.smtp.security));
    s.smtp.user = store.setting(key("MailingSmtpUser"), QString());
    s.smtp.caFile = store.setting(key("MailingSmtpCAFile"), QString());
    s.smtp.sender.address = store.setting(key("MailingSenderAddress"), QString());
    s.smtp.sender.name = store.setting(key("MailingSenderName"), QString());
    return s;
}

void MailingTransportSettings::write(SettingsStore& store) const
{
    store.setSetting(key("MailingTransport"), int(kind));
    store.setSetting(key("MailingSmtpServer"), smtp.server);
    store.setSetting(key("MailingSmtpSecurity"), int(smtp.security));
    store.setSetting(key("MailingSmtpPort"), smtp.port);
    store.setSetting(key("MailingSmtpUser"), smtp.user);
    store.setSetting(key("MailingSmtpCAFile"), smtp.caFile);
    store.setSetting(key("MailingSenderAddress"), smtp.sender.address);
    store.setSetting(key("MailingSenderName"), smtp.sender.name);
}

// The server is trimmed as it is when connecting, so spaces around it do not make a second key. A
// password stored under one form of this text is not found under another.
QString MailingTransportSettings::secretKey() const
{
    return QStringLiteral("smtp://%1@%2:%3").arg(smtp.user, smtp.server.trimmed()).arg(smtp.port);
}

QString MailingTransportSettings::missing() const
{
    if (kind == Smtp) {
        if (smtp.server.trimmed().isEmpty())
            return QStringLiteral("server");
        if (MailHeaders::normalizeAddress(smtp.sender.address).isEmpty())
            return QStringLiteral("sender");
    }
    // Sendmail can do without a sender address, but one that is given must be valid.
    if (kind == Sendmail && !smtp.sender.address.isEmpty() && MailHeaders::normalizeAddress(smtp.sender.address).isEmpty())
        return QStringLiteral("sender");
    return {};
}

std::unique_ptr<MailTransport> MailingTransportSettings::create(const QString& password) const
{
    switch (kind) {
    case Sendmail:
        return std::make_unique<SendmailTransport>(smtp.sender, sendmailProgram);
    case MailProgram:
        return std::make_unique<MailProgramTransport>(mailProgram);
    case Smtp:
        break;
    }
    return std::make_unique<SmtpTransport>(smtp, password);
}
