/*
 * Turns a message into xdg-email's command line and runs the program once per message. deliver
 * builds the arguments first, so an invalid address fails before a process starts; it then waits
 * for the process to end and judges the hand-over by exit status and exit code.
 */
#include "messaging/MailProgramTransport.h"

#include "messaging/MailHeaders.h"

#include <QProcess>

MailProgramTransport::MailProgramTransport(const QString& program)
    : m_program(program)
{
}

QStringList MailProgramTransport::arguments(const MailMessage& message, QString& error)
{
    QStringList args{QStringLiteral("--utf8"), QStringLiteral("--subject"), message.subject,
                     QStringLiteral("--body"), message.body};
    QStringList to;
    for (const MailRecipient& r : message.recipients) {
        const QByteArray address = MailHeaders::normalizeAddress(r.address);
        // One invalid address rejects the whole message. The empty list is a clear failure sign,
        // since a successful result holds at least the fixed options.
        if (address.isEmpty()) {
            error = QStringLiteral("adresse invalide / invalid address: ") + r.address;
            return {};
        }
        const QString mailbox = MailHeaders::mailboxText(r.name, QString::fromLatin1(address));
        if (r.role == MailRecipient::To)
            to << mailbox;
        else
            args << (r.role == MailRecipient::Cc ? QStringLiteral("--cc") : QStringLiteral("--bcc")) << mailbox;
    }
    for (const QString& path : message.attachments)
        args << QStringLiteral("--attach") << path;
    // The To mailboxes are positional arguments and go last, after every option with its value.
    return args + to;
}

MailDelivery MailProgramTransport::deliver(const MailMessage& message)
{
    QString error;
    const QStringList args = arguments(message, error);
    if (args.isEmpty())
        return MailDelivery::failed(MailDelivery::Failure::Local, error);
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    // The arguments go over as a list, without a shell, so spaces and quotes in the subject or
    // body need no escaping.
    process.start(m_program, args);
    if (!process.waitForStarted())
        return MailDelivery::failed(MailDelivery::Failure::Local, m_program + QStringLiteral(": ") + process.errorString());
    // A mail program started afresh may stay in front until the user closes it: no time limit.
    process.closeWriteChannel();
    process.waitForFinished(-1);
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return MailDelivery::failed(MailDelivery::Failure::Local, m_program + QStringLiteral(": code %1").arg(process.exitCode()));
    MailDelivery done;
    done.accepted = true;
    return done;
}
