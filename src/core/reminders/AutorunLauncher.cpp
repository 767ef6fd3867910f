/*
 * Starts the given program once for each listed file that can be opened, through a replaceable
 * starter function.
 */
#include "reminders/AutorunLauncher.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>

AutorunLauncher::AutorunLauncher(ProcessStarter starter) : m_starter(std::move(starter))
{
    // Calling an empty std::function would throw.
    if (!m_starter)
        m_starter = &AutorunLauncher::startDetached;
}

int AutorunLauncher::launch(const QStringList& files, const QString& program) const
{
    int started = 0;
    for (const QString& path : files) {
        if (path.isEmpty() || !QFileInfo(path).isFile())
            continue;
        // Opened only to test that it can be read; nothing is read from it.
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        file.close();
        if (m_starter(program, {path, QStringLiteral("/p")}))
            ++started;
    }
    return started;
}

bool AutorunLauncher::startDetached(const QString& program, const QStringList& arguments)
{
    return QProcess::startDetached(program, arguments);
}
