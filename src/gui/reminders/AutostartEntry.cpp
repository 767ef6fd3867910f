/*
 * Keeps one desktop file in step with whether the start-up check is wanted. sync() either writes
 * the text built by contents() or removes the file. The object holds only the folder, so each call
 * works on what is on the disk at that moment.
 */
#include "reminders/AutostartEntry.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <algorithm>

namespace {

// A desktop entry's Exec key has its own quoting: an argument with a reserved character is
// written in double quotes, with '"', '`', '$' and '\' escaped; '%' is always doubled.
QString quoteExecArgument(const QString& argument)
{
    QString escaped = argument;
    // Quoting does not switch off the field codes that '%' starts, so it is doubled in either
    // case: /opt/50%/zorvik becomes /opt/50%%/zorvik and stays without quotes.
    escaped.replace(u'%', QStringLiteral("%%"));
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`=");
    // An empty argument needs the quotes too, or it would vanish from the command line.
    const bool needsQuotes = escaped.isEmpty() || std::any_of(escaped.begin(), escaped.end(), [](QChar c) {
                                 return reserved.contains(c);
                             });
    if (!needsQuotes)
        return escaped;
    QString quoted;
    for (const QChar c : std::as_const(escaped)) {
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
            quoted += u'\\';
        quoted += c;
    }
    return u'"' + quoted + u'"';
}

} // namespace

AutostartEntry::AutostartEntry(const QString& folder)
    : m_folder(folder.isEmpty() ? defaultFolder() : folder)
{
}

QString AutostartEntry::defaultFolder()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
        .filePath(QStringLiteral("autostart"));
}

QString AutostartEntry::filePath() const
{
    return QDir(m_folder).filePath(QStringLiteral("zorvik.desktop"));
}

bool AutostartEntry::exists() const
{
    return QFileInfo::exists(filePath());
}

QByteArray AutostartEntry::contents(const QString& program)
{
    QString text;
    text += QStringLiteral("[Desktop Entry]\n");
    text += QStringLiteral("Type=Application\n");
    text += QStringLiteral("Name=Zorvik\n");
    text += QStringLiteral("Comment=Vérification des alarmes au démarrage\n");
    // The program is quoted as a single argument, so it must be a bare command or path; -AUTORUN
    // stays outside the quotes as an argument of its own.
    text += QStringLiteral("Exec=") + quoteExecArgument(program) + QStringLiteral(" -AUTORUN\n");
    text += QStringLiteral("Terminal=false\n");
    text += QStringLiteral("NoDisplay=true\n");
    text += QStringLiteral("X-GNOME-Autostart-enabled=true\n");
    return text.toUtf8();
}

bool AutostartEntry::write(const QString& program) const
{
    if (!QDir().mkpath(m_folder))
        return false;
    // QSaveFile replaces the old entry only in commit(), so a failure leaves the old one in place.
    // commit() also returns false after a failed write, which is why write() is not tested.
    QSaveFile file(filePath());
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(contents(program));
    return file.commit();
}

bool AutostartEntry::remove() const
{
    // An entry that is already absent counts as removed, so sync() can be repeated.
    return !exists() || QFile::remove(filePath());
}

bool AutostartEntry::sync(bool wanted, const QString& program) const
{
    return wanted ? write(program) : remove();
}

QString AutostartEntry::currentProgram()
{
    const QString running = QCoreApplication::applicationFilePath();
    const QString onPath = QStandardPaths::findExecutable(QStringLiteral("zorvik"));
    // Canonical paths resolve symbolic links, so a link on the path to the running program still
    // matches. Another program of the same name does not, and the full path is returned instead.
    if (!onPath.isEmpty() && QFileInfo(onPath).canonicalFilePath() == QFileInfo(running).canonicalFilePath())
        return QStringLiteral("zorvik");
    return running.isEmpty() ? QStringLiteral("zorvik") : running;
}
