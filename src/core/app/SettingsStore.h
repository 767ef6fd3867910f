#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>

class QSettings;

// The program's preferences: sections of named integer and text values. A missing value reads
// as the default the caller gives. Section paths use '/' for sub-keys ("GfxLists/AbonneList").
class SettingsStore
{
public:
    // The user's store (organisation "Nordalune Software System", application "Zorvik").
    SettingsStore();
    // A store kept in one INI file, for tests and scripts.
    explicit SettingsStore(const QString& iniPath);
    ~SettingsStore();
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

    // The store of machine values; writes that the user has no right to make are dropped.
    static std::unique_ptr<SettingsStore> machine();

    static constexpr auto SettingsSection = "Settings";

    int readInt(const QString& section, const QString& key, int defaultValue = 0) const;
    QString readString(const QString& section, const QString& key, const QString& defaultValue = {}) const;
    QByteArray readBytes(const QString& section, const QString& key) const;
    bool contains(const QString& section, const QString& key) const;
    void writeInt(const QString& section, const QString& key, int value);
    void writeString(const QString& section, const QString& key, const QString& value);
    void writeBytes(const QString& section, const QString& key, const QByteArray& value);

    // Shorthands for the "Settings" section, where almost every preference lives.
    int setting(const QString& key, int defaultValue) const { return readInt(section(), key, defaultValue); }
    QString setting(const QString& key, const QString& defaultValue) const
    {
        return readString(section(), key, defaultValue);
    }
    void setSetting(const QString& key, int value) { writeInt(section(), key, value); }
    void setSetting(const QString& key, const QString& value) { writeString(section(), key, value); }

    void removeValue(const QString& section, const QString& key);
    // Removes a section with all its values and sub-sections.
    void removeSection(const QString& section);
    bool hasSection(const QString& section) const;
    QStringList keys(const QString& section) const;
    QStringList subSections(const QString& section) const;

    void sync();
    // False when the last writes could not be stored (a read-only machine store, for one).
    bool isWritable() const;
    QString fileName() const;

private:
    explicit SettingsStore(std::unique_ptr<QSettings> settings);
    static QString section() { return QString::fromLatin1(SettingsSection); }

    std::unique_ptr<QSettings> m_settings;
};
