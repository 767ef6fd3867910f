/*
 * Picks the data folder afresh on each call, so a change through setPath() or the environment
 * shows at the next lookup.
 */
#include "app/DataFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace {

QString& overridePath()
{
    static QString path;
    return path;
}

bool runsFromBuildTree()
{
    // applicationDirPath() needs the application object; before one exists the answer is no.
    if (!QCoreApplication::instance())
        return false;
    const QString exe = QFileInfo(QCoreApplication::applicationDirPath()).canonicalFilePath();
    const QString build = QFileInfo(QStringLiteral(ZORVIK_BINARY_DIR)).canonicalFilePath();
    // canonicalFilePath() is empty for a folder that does not exist, and any path starts with an
    // empty string, hence the first test.
    return !build.isEmpty() && exe.startsWith(build);
}

} // namespace

namespace DataFolder {

QString path()
{
    if (!overridePath().isEmpty())
        return overridePath();
    const QString env = qEnvironmentVariable("ZORVIK_DATA_DIR");
    if (!env.isEmpty())
        return env;
    if (runsFromBuildTree() || !QFileInfo::exists(QStringLiteral(ZORVIK_INSTALL_DATA_DIR)))
        return QStringLiteral(ZORVIK_SOURCE_DATA_DIR);
    return QStringLiteral(ZORVIK_INSTALL_DATA_DIR);
}

QString file(const QString& name)
{
    return QDir(path()).filePath(name);
}

void setPath(const QString& path)
{
    overridePath() = path;
}

} // namespace DataFolder
