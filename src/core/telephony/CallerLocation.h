#pragma once

#include <QString>

class SettingsStore;

// Where the caller is: the country and zone that decide between local, long-distance and
// international calls, and what the caller's line needs in front of each kind of number.
struct CallerLocation
{
    QString zone;
    qint32 countryId = 0;
    QString prefixLocal;
    QString prefixLongDistance;
    QString prefixInternational;

    // The five values of a settings section: "Settings" for the current location, or the
    // section of a predefined configuration.
    static CallerLocation read(const SettingsStore& store, const QString& section);
    void write(SettingsStore& store, const QString& section) const;

    static CallerLocation current(const SettingsStore& store);
    void makeCurrent(SettingsStore& store) const;

    bool operator==(const CallerLocation&) const = default;
};
