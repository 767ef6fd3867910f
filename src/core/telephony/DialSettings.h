#pragma once

#include <QString>

class SettingsStore;

// The dialing preferences ("Numérotation" page), read at each call so that a change applies to
// the next one. In the modem texts "}" stands for the Enter key.
struct DialSettings
{
    enum Device : int
    {
        Modem = 0,
        SoundCard = 1,
        NoDialing = 2
    };

    int device = NoDialing;
    QString modemPrefix = QStringLiteral("ATD");
    QString modemSuffix = QStringLiteral("}");
    QString modemCancel = QStringLiteral("}");
    QString modemPause = QStringLiteral(",");
    QString modemWaitCarrier = QStringLiteral("W");
    QString modemPort = QStringLiteral("COM1");
    QString modemSpeed = QStringLiteral("1200");
    int delayBefore = 2000; // ms, both devices
    int delayNumber = 250;  // ms per digit, modem only
    int delayPause = 2000;  // ms per pause or wait, modem only
    int delayAfter = 1000;  // ms, modem only

    static DialSettings read(const SettingsStore& store);
    // The modem port the user chose, empty when none was ever set: "COM1", the default that
    // the settings read, names no device on Linux, so a program without a window must not dial it
    // unasked (zorvik-cli dial then wants --port).
    static QString configuredPort(const SettingsStore& store);
    void write(SettingsStore& store) const;
};
