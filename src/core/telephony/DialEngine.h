#pragma once

#include "telephony/DialSettings.h"

#include <QByteArray>
#include <QString>

class ModemPort;
class TonePlayer;

// One call on the modem or the sound card, driven by a 50 ms tick and independent of any window:
// it sends the dial text or paces the touch tones, counts down and hangs up. The caller owns the
// devices and the timer.
class DialEngine
{
public:
    static constexpr int TickMs = 50;

    enum class Start
    {
        Calling,            // the countdown runs: call tick() every 50 ms
        CommunicationError, // the modem could not be opened, set up or written (text 1055); hung up
        NoDevice,           // "no dialing" or an unknown device: nothing happens
        NoNumber            // the composed number holds nothing to dial (text 20701): nothing is sent
    };

    DialEngine(ModemPort* modem, TonePlayer* tones);

    // The text number of the message for a start that failed (1055, 20701), 0 otherwise.
    static int messageId(Start result)
    {
        return result == Start::CommunicationError ? 1055 : result == Start::NoNumber ? 20701 : 0;
    }
    // The composed number holds a digit or a tone code: a modem given only its prefix and
    // suffix ("ATD" and Enter) would go off hook and dial nothing.
    static bool hasSomethingToDial(const QString& composedNumber);

    Start start(const QString& composedNumber, const DialSettings& settings);
    // One tick: true while the call goes on, false once it has hung up at the end of the countdown.
    bool tick();
    // Ends a call in progress: the modem gets the hang-up text and its port is closed; the
    // sound card stops. Nothing happens when no call is in progress.
    void hangUp();

    bool isCalling() const { return m_calling; }
    int countdown() const { return m_countdown; }
    // The countdown in whole seconds, as the call dialog shows it.
    int secondsLeft() const { return m_countdown * TickMs / 1000; }
    int dialingWindow() const { return m_window; }
    int device() const { return m_device; }

    // Only the characters a dialing device knows: 0-9, A-D, a-d, *, #, "," and "~".
    static QString filterNumber(const QString& composedNumber);
    // Prefix, filtered number and suffix with "," as the pause text, "~" as the wait text and
    // "}" as a carriage return.
    static QByteArray modemText(const QString& composedNumber, const DialSettings& settings);
    // The cancel text with "}" as a carriage return.
    static QByteArray hangUpText(const DialSettings& settings);
    static int modemTicks(const QString& composedNumber, const DialSettings& settings);
    static int soundTicks(const QString& composedNumber, const DialSettings& settings);
    static int soundWindow(const QString& composedNumber, const DialSettings& settings);

private:
    ModemPort* m_modem;
    TonePlayer* m_tones;
    DialSettings m_settings;
    int m_device = DialSettings::NoDialing;
    bool m_calling = false;
    int m_countdown = 0;
    // Sound card: the digits still to play, the next one and the tick count from which they play.
    QString m_digits;
    qsizetype m_next = 0;
    int m_window = 0;
};
