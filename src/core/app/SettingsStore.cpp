/*
 * Wraps QSettings so that callers address values by section and key. Each read and write joins the
 * two into one path, while the listing methods enter the section as a group and leave it again.
 * Values go through QVariant, and the caller's default stands in for what is missing.
 */
#include "app/SettingsStore.h"

#include <QSettings>

namespace {

const QString kOrganisation = QStringLiteral("Nordalune Software System");

// An empty section addresses a top-level key, as the installation values of the machine store do.
QString keyPath(const QString& section, const QString& key)
{
    return section.isEmpty() ? key : section + u'/' + key;
}

} // namespace

SettingsStore::SettingsStore() : m_settings(std::make_unique<QSettings>(kOrganisation, QStringLiteral("Zorvik"))) {}

SettingsStore::SettingsStore(const QString& iniPath)
    : m_settings(std::make_unique<QSettings>(iniPath, QSettings::IniFormat))
{
}

SettingsStore::SettingsStore(std::unique_ptr<QSettings> settings) : m_settings(std::move(settings)) {}

// Defined here because the header only declares QSettings, and unique_ptr needs the full type to
// delete it.
SettingsStore::~SettingsStore() = default;

std::unique_ptr<SettingsStore> SettingsStore::machine()
{
    // make_unique cannot reach the private constructor, hence the plain new.
    return std::unique_ptr<SettingsStore>(new SettingsStore(std::make_unique<QSettings>(
        QSettings::SystemScope, kOrganisation, QStringLiteral("Nordalune Software System Zorvik"))));
}

int SettingsStore::readInt(const QString& section, const QString& key, int defaultValue) const
{
    bool ok = false;
    const int value = m_settings->value(keyPath(section, key)).toInt(&ok);
    // Text that is no number also gives the default, while a stored 0 is returned as 0.
    return ok ? value : defaultValue;
}

QString SettingsStore::readString(const QString& section, const QString& key, const QString& defaultValue) const
{
    const QVariant value = m_settings->value(keyPath(section, key));
    // Only a missing value gives the default; a stored empty text comes back empty.
    return value.isValid() ? value.toString() : defaultValue;
}

QByteArray SettingsStore::readBytes(const QString& section, const QString& key) const
{
    return m_settings->value(keyPath(section, key)).toByteArray();
}

bool SettingsStore::contains(const QString& section, const QString& key) const
{
    return m_settings->contains(keyPath(section, key));
}

void SettingsStore::writeInt(const QString& section, const QString& key, int value)
{
    m_settings->setValue(keyPath(section, key), value);
}

void SettingsStore::writeString(const QString& section, const QString& key, const QString& value)
{
    m_settings->setValue(keyPath(section, key), value);
}

void SettingsStore::writeBytes(const QString& section, const QString& key, const QByteArray& value)
{
    m_settings->setValue(keyPath(section, key), value);
}

void SettingsStore::removeValue(const QString& section, const QString& key)
{
    m_settings->remove(keyPath(section, key));
}

void SettingsStore::removeSection(const QString& section)
{
    // The section must not be empty: QSettings would then remove every key of the store.
    m_settings->remove(section);
}

bool SettingsStore::hasSection(const QString& section) const
{
    // The group is state of the shared QSettings object, so it must be closed before returning or
    // later paths would be resolved inside it.
    m_settings->beginGroup(section);
    // allKeys() also sees nested keys, so a section holding nothing but sub-sections counts as
    // present.
    const bool any = !m_settings->allKeys().isEmpty();
    m_settings->endGroup();
    return any;
}

QStringList SettingsStore::keys(const QString& section) const
{
    m_settings->beginGroup(section);
    // Only the section's direct values are listed, without the section prefix; subSections() gives
    // the level below.
    QStringList result = m_settings->childKeys();
    m_settings->endGroup();
    return result;
}

QStringList SettingsStore::subSections(const QString& section) const
{
    m_settings->beginGroup(section);
    QStringList result = m_settings->childGroups();
    m_settings->endGroup();
    return result;
}

void SettingsStore::sync()
{
    m_settings->sync();
}

bool SettingsStore::isWritable() const
{
    return m_settings->isWritable();
}

QString SettingsStore::fileName() const
{
    return m_settings->fileName();
}
