/*
 * Copies the dialing preferences between the settings store and a plain struct, one key per field.
 * read() and write() must use the same key for a field, or a saved value would not come back.
 */
#include "telephony/DialSettings.h"

#include "app/SettingsStore.h"

DialSettings DialSettings::read(const SettingsStore& store)
{
    // An untouched object supplies the fallback for each key, so the defaults are kept in one
    // place, the member initialisers. A store without "DialHangDelayPause" gives 2000.
    const DialSettings d;
    DialSettings s;
    // The number is taken as stored, with no range check here; DialEngine::start() answers
    // NoDevice to a value it does not know.
    s.device = store.setting(QStringLiteral("DialUseDevice"), d.device);
    s.modemPrefix = store.setting(QStringLiteral("DialModemPrefix"), d.modemPrefix);
    s.modemSuffix = store.setting(QStringLiteral("DialModemSuffix"), d.modemSuffix);
    s.modemCancel = store.setting(QStringLiteral("DialModemCancel"), d.modemCancel);
    s.modemPause = store.setting(QStringLiteral("DialModemPause"), d.modemPause);
    s.modemWaitCarrier = store.setting(QStringLiteral("DialModemWaitPorteuse"), d.modemWaitCarrier);
    s.modemPort = store.setting(QStringLiteral("DialModemPort"), d.modemPort);
    s.modemSpeed = store.setting(QStringLiteral("DialModemSpeed"), d.modemSpeed);
    s.delayBefore = store.setting(QStringLiteral("DialHangDelayBefore"), d.delayBefore);
    s.delayNumber = store.setting(QStringLiteral("DialHangDelayNumber"), d.delayNumber);
    s.delayPause = store.setting(QStringLiteral("DialHangDelayPause"), d.delayPause);
    s.delayAfter = store.setting(QStringLiteral("DialHangDelayAfter"), d.delayAfter);
    return s;
}

void DialSettings::write(SettingsStore& store) const
{
    store.setSetting(QStringLiteral("DialUseDevice"), device);
    store.setSetting(QStringLiteral("DialModemPrefix"), modemPrefix);
    store.setSetting(QStringLiteral("DialModemSuffix"), modemSuffix);
    store.setSetting(QStringLiteral("DialModemCancel"), modemCancel);
    store.setSetting(QStringLiteral("DialModemPause"), modemPause);
    store.setSetting(QStringLiteral("DialModemWaitPorteuse"), modemWaitCarrier);
    store.setSetting(QStringLiteral("DialModemPort"), modemPort);
    store.setSetting(QStringLiteral("DialModemSpeed"), modemSpeed);
    store.setSetting(QStringLiteral("DialHangDelayBefore"), delayBefore);
    store.setSetting(QStringLiteral("DialHangDelayNumber"), delayNumber);
    store.setSetting(QStringLiteral("DialHangDelayPause"), delayPause);
    store.setSetting(QStringLiteral("DialHangDelayAfter"), delayAfter);
}

// Uses an empty fallback where read() falls back to "COM1", so that an unset port can be told from
// a chosen one. A stored text of spaces also counts as unset after trimming.
QString DialSettings::configuredPort(const SettingsStore& store)
{
    return store.setting(QStringLiteral("DialModemPort"), QString()).trimmed();
}
