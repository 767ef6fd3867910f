/*
 * Splits a command line by Qt's quoting rules and launches it detached from this process.
 */
#include "telephony/CommandPhone.h"

#include <QProcess>

namespace CommandPhone {

QStringList split(const QString& commandLine)
{
    return QProcess::splitCommand(commandLine);
}

bool start(const QString& commandLine)
{
    QStringList args = split(commandLine);
    if (args.isEmpty() || args.first().isEmpty())
        return false;
    // For "prog a b" this leaves a and b.
    const QString program = args.takeFirst();
    return QProcess::startDetached(program, args);
}

} // namespace CommandPhone
