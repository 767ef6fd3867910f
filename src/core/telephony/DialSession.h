#pragma once

#include "telephony/DialEngine.h"

#include <QObject>
#include <QTimer>

// A call run by a 50 ms timer of the event loop: what the call dialog and the command line use.
class DialSession : public QObject
{
    Q_OBJECT

public:
    DialSession(ModemPort* modem, TonePlayer* tones, QObject* parent = nullptr);

    DialEngine::Start start(const QString& composedNumber, const DialSettings& settings);
    void hangUp();
    // One 50 ms step of the call. The session's own timer calls it; tests that drive the ticks
    // themselves turn the timer off first.
    void tick();
    void setManualTicks(bool manual);
    const DialEngine& engine() const { return m_engine; }

signals:
    // The whole seconds left before the automatic hang-up, after each tick.
    void countdownChanged(int seconds);
    // The call has hung up, by the countdown or by hangUp().
    void finished();

private:
    DialEngine m_engine;
    QTimer m_timer;
    bool m_manualTicks = false;
};
