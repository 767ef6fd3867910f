/*
 * Sends a message by running the sendmail program once and waiting for it to end. deliver() builds
 * the bytes with MimeWriter, passes the recipients as arguments, writes the message to the
 * program's input and turns its exit into a MailDelivery. abort() can come from another thread
 * during that wait and shares only two atomics with it, the flag and the process id. The flag is
 * never cleared, so an aborted transport sends nothing more.
 */
#include "messaging/SendmailTransport.h"

#include "messaging/MailHeaders.h"
#include "messaging/MimeWriter.h"

#include "app/StringTable.h"

#include <QDateTime>
#include <QProcess>

#include <csignal>
#include <sys/types.h>

SendmailTransport::SendmailTransport(const MailSender& sender, const QString& program)
    : m_sender(sender)
    , m_program(program)
{
}

void SendmailTransport::abort()
{
    m_aborted = true;
    const qint64 pid = m_pid;
    // m_pid is 0 when no program is running, and kill() with 0 would signal our whole process
    // group.
    if (pid > 0)
        ::kill(pid_t(pid), SIGTERM);
}

MailDelivery SendmailTransport::deliver(const MailMessage& message)
{
    if (m_aborted)
        return MailDelivery::failed(MailDelivery::Failure::Cancelled, StringTable::text(20246));
    QString error;
    QByteArray bytes;
    if (!MimeWriter::build(message, m_sender, QDateTime::currentDateTime(), bytes, error))
        return MailDelivery::failed(MailDelivery::Failure::Local, error);

    // With -oi, a line holding a single dot does not end the message.
    QStringList arguments{QStringLiteral("-oi")};
    const QByteArray from = MailHeaders::normalizeAddress(m_sender.address);
    if (!from.isEmpty())
        arguments << QStringLiteral("-f") << QString::fromLatin1(from);
    arguments << QStringLiteral("--");
    for (const MailRecipient& r : message.recipients)
        arguments << QString::fromLatin1(MailHeaders::normalizeAddress(r.address));

    QProcess process;
    // Only standard output is forwarded; standard error stays readable for the refusal text below.
    process.setProcessChannelMode(QProcess::ForwardedOutputChannel);
    process.start(m_program, arguments);
    if (!process.waitForStarted())
        return MailDelivery::failed(MailDelivery::Failure::Local, m_program + QStringLiteral(": ") + process.errorString());
    m_pid = process.processId();
    // An abort() that came before m_pid was set found no process to signal, so it is repeated now
    // that the id is known.
    if (m_aborted)
        abort();
    process.write(bytes);
    // The end of input tells the program that the message is complete.
    process.closeWriteChannel();
    constexpr int fiveMinutes = 5 * 60 * 1000;
    const bool finished = process.waitForFinished(fiveMinutes);
    if (!finished) {
        process.kill();
        process.waitForFinished();
    }
    m_pid = 0;
    if (m_aborted)
        return MailDelivery::failed(MailDelivery::Failure::Cancelled, StringTable::text(20246));
    if (!finished)
        return MailDelivery::failed(MailDelivery::Failure::Timeout, m_program + QStringLiteral(": ") + process.errorString());
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        const QString detail = MailText::clean(process.readAllStandardError());
        return MailDelivery::failed(MailDelivery::Failure::Refused,
                                    m_program + QStringLiteral(": code %1").arg(process.exitCode())
                                        + (detail.isEmpty() ? QString() : QStringLiteral(": ") + detail));
    }
    MailDelivery done;
    done.accepted = true;
    return done;
}
