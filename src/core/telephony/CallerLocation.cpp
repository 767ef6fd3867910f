/*
 * Copies a caller location between the struct and one settings section. read() and write() share
 * the five keys below, and current() and makeCurrent() are the same two steps with the section
 * fixed to the current settings.
 */
#include "telephony/CallerLocation.h"

#include "app/SettingsStore.h"

namespace {

// These names are what is stored, so changing one loses touch with values already saved under it.
const QString kZone = QStringLiteral("ParamsTelZone");
const QString kCountry = QStringLiteral("ParamsTelPays");
const QString kLocal = QStringLiteral("ParamsTelLocal");
const QString kLongDistance = QStringLiteral("ParamsTelLongDistance");
const QString kInternational = QStringLiteral("ParamsTelInternational");

QString settingsSection()
{
    return QString::fromLatin1(SettingsStore::SettingsSection);
}

} // namespace

CallerLocation CallerLocation::read(const SettingsStore& store, const QString& section)
{
    CallerLocation location;
    location.zone = store.readString(section, kZone);
    location.countryId = store.readInt(section, kCountry, 0);
    location.prefixLocal = store.readString(section, kLocal);
    location.prefixLongDistance = store.readString(section, kLongDistance);
    location.prefixInternational = store.readString(section, kInternational);
    return location;
}

void CallerLocation::write(SettingsStore& store, const QString& section) const
{
    // All five are written, even when empty, so that nothing of the section's former location
    // remains mixed with the new one.
    store.writeString(section, kZone, zone);
    store.writeInt(section, kCountry, countryId);
    store.writeString(section, kLocal, prefixLocal);
    store.writeString(section, kLongDistance, prefixLongDistance);
    store.writeString(section, kInternational, prefixInternational);
}

CallerLocation CallerLocation::current(const SettingsStore& store)
{
    return read(store, settingsSection());
}

void CallerLocation::makeCurrent(SettingsStore& store) const
{
    write(store, settingsSection());
}
