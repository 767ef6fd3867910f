#include "messaging/SendmailTransport.h"

#include "messaging/MailHeaders.h"
#include "messaging/MimeWriter.h"

#include <QDateTime>
#include <QProcess>

SendmailTransport::SendmailTransport(const MailSender& sender, const QString& program)
    : m_sender(sender)
    , m_program(program)
{
}

bool SendmailTransport::send(const MailMessage& message, QString& error)
{
    QByteArray bytes;
    if (!MimeWriter::build(message, m_sender, QDateTime::currentDateTime(), bytes, error))
        return false;

    QStringList arguments{QStringLiteral("-oi")};
    const QByteArray from = MailHeaders::normalizeAddress(m_sender.address);
    if (!from.isEmpty())
        arguments << QStringLiteral("-f") << QString::fromLatin1(from);
    arguments << QStringLiteral("--");
    for (const MailRecipient& r : message.recipients)
        arguments << QString::fromLatin1(MailHeaders::normalizeAddress(r.address));

    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedOutputChannel);
    process.start(m_program, arguments);
    if (!process.waitForStarted()) {
        error = m_program + QStringLiteral(": ") + process.errorString();
        return false;
    }
    process.write(bytes);
    process.closeWriteChannel();
    constexpr int fiveMinutes = 5 * 60 * 1000;
    if (!process.waitForFinished(fiveMinutes)) {
        process.kill();
        process.waitForFinished();
        error = m_program + QStringLiteral(": ") + process.errorString();
        return false;
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        const QString detail = QString::fromLocal8Bit(process.readAllStandardError()).trimmed();
        error = m_program + QStringLiteral(": code %1").arg(process.exitCode())
                + (detail.isEmpty() ? QString() : QStringLiteral(": ") + detail);
        return false;
    }
    return true;
}
