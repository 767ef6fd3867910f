#pragma once

#include <QString>

// The session's start-up entry that runs the reminder checks: an XDG autostart desktop file
// ("zorvik.desktop") running the program with "-AUTORUN". It exists exactly while the list of
// files to check is not empty.
class AutostartEntry
{
public:
    // folder: where the entry lives; empty for the user's autostart folder
    // ($XDG_CONFIG_HOME/autostart, normally ~/.config/autostart).
    explicit AutostartEntry(const QString& folder = {});

    static QString defaultFolder();
    QString filePath() const;
    bool exists() const;

    // Writes (or rewrites) the entry; program is the command to run ("zorvik" when it is on the
    // path). False when the file could not be written.
    bool write(const QString& program) const;
    bool remove() const;
    // Writes the entry when wanted, removes it otherwise.
    bool sync(bool wanted, const QString& program) const;

    // The desktop file's text for that program.
    static QByteArray contents(const QString& program);
    // "zorvik" when the running program is the one the path finds, else its absolute path.
    static QString currentProgram();

private:
    QString m_folder;
};
