#pragma once

#include <QList>
#include <QString>

// A Windows private-profile file: [sections] of key=value lines, section and key names compared
// without regard to case, blanks around names and values dropped, one pair of enclosing quotes
// removed from a value. Written back, every line reads as it was read, pairs too, but for the
// pairs whose value was set: those are written as key=value.
class IniFile
{
public:
    static constexpr qint64 MaxFileSize = 16 * 1024 * 1024;

    IniFile() = default;
    explicit IniFile(const QString& path) { load(path); }

    // Reads the file; a missing, unreadable or too large file reads as empty and returns false.
    bool load(const QString& path);
    // Writes the file back through a temporary file; false when it could not be written.
    bool save(const QString& path) const;
    void parse(const QByteArray& bytes);
    QByteArray serialize() const;

    bool exists() const { return m_exists; }
    QString value(const QString& section, const QString& key, const QString& defaultValue = {}) const;
    bool contains(const QString& section, const QString& key) const;
    void setValue(const QString& section, const QString& key, const QString& value);
    void remove(const QString& section, const QString& key);
    QStringList keys(const QString& section) const;
    QStringList sections() const;

private:
    struct Line
    {
        QString text; // the line as read; empty for a pair whose value was set here
        QString key;  // empty for a line that is not a pair
        QString value;
    };
    struct Section
    {
        QString name;
        QList<Line> lines;
        // The header line as read, written back as it was (whatever follows the ']' included);
        // empty for a section made here.
        QString header;
    };

    const Section* findSection(const QString& name) const;
    const QString* find(const QString& section, const QString& key) const;
    Section* findSection(const QString& name);

    QList<Section> m_sections; // the first one, with an empty name, holds lines before any section
    bool m_exists = false;
    bool m_utf8 = true;
    bool m_byteOrderMark = false;
};
