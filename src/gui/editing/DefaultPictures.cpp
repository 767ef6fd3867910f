/*
 * Reads the picture files of a folder once, in the constructor, and keeps them sorted by display
 * name. Lookups then go from a typed text to an entry, and from an entry to a base name or file
 * path.
 */
#include "editing/DefaultPictures.h"

#include "data/Collation.h"

#include <QDir>
#include <algorithm>

DefaultPictures::DefaultPictures(const QString& folder, const QString& namesFile)
    : m_folder(folder)
{
    // Loaded before the loop, because displayName reads it for each file.
    m_names.load(namesFile);
    const QStringList files =
        QDir(folder).entryList({QStringLiteral("*.img")}, QDir::Files | QDir::Readable, QDir::Name);
    for (const QString& file : files) {
        Entry entry;
        // For "photo.img" the first dot is at 4, which gives "photo". A name that starts with a
        // dot gives an empty base name and is skipped.
        entry.baseName = file.left(file.indexOf(u'.'));
        if (entry.baseName.isEmpty())
            continue;
        entry.displayName = displayName(entry.baseName);
        // A sorted combo box: each name goes before the first greater one.
        auto it = std::find_if(m_entries.begin(), m_entries.end(), [&](const Entry& e) {
            // The strict comparison puts an entry after those with an equal name, so equal names
            // keep the directory order.
            return Collation::compare(e.displayName, entry.displayName) > 0;
        });
        m_entries.insert(it, entry);
    }
}

QString DefaultPictures::displayName(const QString& baseName) const
{
    if (baseName.isEmpty())
        return {};
    return m_names.value(QStringLiteral("Images"), baseName, baseName).left(MaxNameLength);
}

int DefaultPictures::indexOfText(const QString& text) const
{
    for (int i = 0; i < m_entries.size(); ++i) {
        if (Collation::compare(m_entries[i].displayName, text) == 0)
            return i;
    }
    return -1;
}

QString DefaultPictures::baseNameForText(const QString& text) const
{
    const int i = indexOfText(text);
    // A text matching no entry is returned unchanged.
    return i >= 0 ? m_entries[i].baseName : text;
}

QString DefaultPictures::picturePath(int index) const
{
    if (index < 0 || index >= m_entries.size())
        return {};
    return QDir(m_folder).filePath(m_entries[index].baseName + QStringLiteral(".img"));
}
