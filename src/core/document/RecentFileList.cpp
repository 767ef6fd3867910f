/*
 * Holds a list of file paths in memory and mirrors it to the settings store: the constructor loads
 * it, and add and remove change it and then save it whole.
 */
#include "document/RecentFileList.h"

#include "app/SettingsStore.h"

#include <QFileInfo>

namespace {

QString section()
{
    return QString::fromLatin1(RecentFileList::Section);
}

QString key(int i)
{
    // The index counts from 0 and the stored name from 1, so key(0) is "File1".
    return QStringLiteral("File%1").arg(i + 1);
}

QString normalized(const QString& path)
{
    return path.isEmpty() ? path : QFileInfo(path).absoluteFilePath();
}

} // namespace

RecentFileList::RecentFileList(SettingsStore* store) : m_store(store)
{
    if (!m_store)
        return;
    for (int i = 0; i < MaxEntries; ++i) {
        const QString path = m_store->readString(section(), key(i));
        if (!path.isEmpty() && !m_paths.contains(path))
            m_paths.append(path);
    }
}

void RecentFileList::add(const QString& path)
{
    const QString full = normalized(path);
    if (full.isEmpty())
        return;
    m_paths.removeAll(full);
    m_paths.prepend(full);
    while (m_paths.size() > MaxEntries)
        m_paths.removeLast();
    save();
}

void RecentFileList::remove(const QString& path)
{
    // Both spellings are tried because loaded entries are kept as stored, not made absolute.
    if (m_paths.removeAll(path) + m_paths.removeAll(normalized(path)) > 0)
        save();
}

void RecentFileList::save()
{
    if (!m_store)
        return;
    // Slots past the end are deleted, or a dropped entry would return at the next load.
    for (int i = 0; i < MaxEntries; ++i) {
        if (i < m_paths.size())
            m_store->writeString(section(), key(i), m_paths[i]);
        else
            m_store->removeValue(section(), key(i));
    }
}
