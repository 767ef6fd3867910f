#pragma once

#include "text/IniFile.h"

#include <QList>
#include <QString>

// The default pictures ("*.img" of the data folder) and their display names from section
// "Images" of the names file, in the order of the editor's sorted combo box.
class DefaultPictures
{
public:
    struct Entry
    {
        QString baseName;    // file name without folder and without anything from its first '.'
        QString displayName; // from the names file; the base name when it has none
    };

    DefaultPictures() = default;
    DefaultPictures(const QString& folder, const QString& namesFile);

    const QList<Entry>& entries() const { return m_entries; }
    // The display name of a base name (the base name itself when the names file lacks it).
    QString displayName(const QString& baseName) const;
    // The entry whose display name equals the text, case ignored in the name collation; -1 if none.
    int indexOfText(const QString& text) const;
    // What the editor stores for a typed text: the matching entry's base name, else the text.
    QString baseNameForText(const QString& text) const;
    QString picturePath(int index) const;

    static constexpr int MaxNameLength = 256;

private:
    QString m_folder;
    IniFile m_names;
    QList<Entry> m_entries;
};
