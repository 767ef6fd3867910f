/*
 * Drives a DialEngine from a repeating timer and turns its progress into signals. The timer starts
 * when the engine reports Calling, unless ticks are manual, and stops when the call ends.
 */
#include "telephony/DialSession.h"

DialSession::DialSession(ModemPort* modem, TonePlayer* tones, QObject* parent)
    : QObject(parent), m_engine(modem, tones)
{
    m_timer.setInterval(DialEngine::TickMs);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &DialSession::tick);
}

DialEngine::Start DialSession::start(const QString& composedNumber, const DialSettings& settings)
{
    const DialEngine::Start result = m_engine.start(composedNumber, settings);
    if (result == DialEngine::Start::Calling && !m_manualTicks)
        m_timer.start();
    return result;
}

void DialSession::hangUp()
{
    // Read first because the engine clears the flag as it hangs up; finished() is thus not emitted
    // when no call was running.
    const bool wasCalling = m_engine.isCalling();
    m_timer.stop();
    m_engine.hangUp();
    if (wasCalling)
        emit finished();
}

void DialSession::setManualTicks(bool manual)
{
    m_manualTicks = manual;
    if (manual)
        m_timer.stop();
}

void DialSession::tick()
{
    // A tick that arrives with no call running emits nothing.
    if (!m_engine.isCalling())
        return;
    const bool goesOn = m_engine.tick();
    emit countdownChanged(m_engine.secondsLeft());
    if (!goesOn) {
        m_timer.stop();
        emit finished();
    }
}
