#pragma once

#include <QStringList>

class SettingsStore;

// The nine most recently opened or saved contact files, most recent first, kept in section
// "Recent File List" as "File1" to "File9". Every change is written to the store at once.
class RecentFileList
{
public:
    static constexpr int MaxEntries = 9;
    static constexpr auto Section = "Recent File List";

    // Reads the list from the store; without a store the list lives in memory only.
    explicit RecentFileList(SettingsStore* store = nullptr);

    const QStringList& paths() const { return m_paths; }
    QString first() const { return m_paths.value(0); }
    // Puts the path at the head; an entry naming the same file moves there, the tenth drops off.
    void add(const QString& path);
    void remove(const QString& path);

private:
    void save();

    SettingsStore* m_store;
    QStringList m_paths;
};
