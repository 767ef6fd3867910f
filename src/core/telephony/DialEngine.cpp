/*
 * Runs a dial attempt as a countdown in ticks of TickMs. start() picks the device from the
 * settings, then either sends the modem its whole dial text or queues the filtered characters for
 * the tone player. tick() lowers the countdown, feeds queued tones once the countdown has come
 * down to the window, and hangs up at the end. hangUp() works from the settings and device that
 * start() stored, so both must stay unchanged while m_calling is true.
 */
#include "telephony/DialEngine.h"

#include "telephony/ModemPort.h"
#include "telephony/TonePlayer.h"
#include "text/Cp1252.h"

#include <algorithm>
#include <limits>

namespace {

// Compares code units with ASCII ranges, where QChar::isDigit() would also accept the digits of
// other scripts.
bool isDigitCode(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'0' && u <= u'9') || (u >= u'A' && u <= u'D') || (u >= u'a' && u <= u'd') || u == u'*' ||
           u == u'#';
}

bool isPauseCode(QChar c)
{
    return c == u',' || c == u'~';
}

int count(const QString& text, bool (*pred)(QChar))
{
    int n = 0;
    for (QChar c : text)
        n += pred(c) ? 1 : 0;
    return n;
}

// Division drops a part tick: 5549 ms gives 110. A negative total becomes 0 and a huge one the
// largest int, so the cast cannot overflow.
int toTicks(qint64 ms)
{
    return static_cast<int>(std::clamp<qint64>(ms / DialEngine::TickMs, 0, std::numeric_limits<int>::max()));
}

// The fixed figures match the sounds: a tone with its gap, the pause silence, the last tail.
qint64 soundTotalMs(const QString& composedNumber, const DialSettings& settings)
{
    return qint64(settings.delayBefore) + qint64(250) * count(composedNumber, isDigitCode) +
           qint64(2000) * count(composedNumber, isPauseCode) + 1000;
}

QByteArray bytes(const QString& text)
{
    return Cp1252::encodeLossy(text);
}

} // namespace

DialEngine::DialEngine(ModemPort* modem, TonePlayer* tones) : m_modem(modem), m_tones(tones) {}

QString DialEngine::filterNumber(const QString& composedNumber)
{
    QString out;
    for (QChar c : composedNumber) {
        if (isDigitCode(c) || isPauseCode(c))
            out += c;
    }
    return out;
}

// The number is filtered before the prefix and suffix are joined to it, so a "}" typed in a phone
// number cannot become an Enter. Replacement is a single pass: a pause text of "," is not expanded
// again. With the default settings "01~23" becomes "ATD01W23" and a carriage return.
QByteArray DialEngine::modemText(const QString& composedNumber, const DialSettings& settings)
{
    const QString plain = settings.modemPrefix + filterNumber(composedNumber) + settings.modemSuffix;
    QByteArray text;
    for (QChar c : plain) {
        if (c == u',')
            text += bytes(settings.modemPause);
        else if (c == u'~')
            text += bytes(settings.modemWaitCarrier);
        else if (c == u'}')
            text += '\r';
        else
            text += bytes(QString(c));
    }
    return text;
}

QByteArray DialEngine::hangUpText(const DialSettings& settings)
{
    QString text = settings.modemCancel;
    text.replace(u'}', u'\r');
    return bytes(text);
}

// With the default delays, ten digits and one pause give 2000 + 2500 + 2000 + 1000 = 7500 ms, or
// 150 ticks.
int DialEngine::modemTicks(const QString& composedNumber, const DialSettings& settings)
{
    const qint64 total =
        qint64(settings.delayBefore) + qint64(settings.delayNumber) * count(composedNumber, isDigitCode) +
        qint64(settings.delayPause) * count(composedNumber, isPauseCode) + settings.delayAfter;
    return toTicks(total);
}

int DialEngine::soundTicks(const QString& composedNumber, const DialSettings& settings)
{
    return toTicks(soundTotalMs(composedNumber, settings));
}

// The same total without the initial delay, so tones begin once that delay has run off the
// countdown. Ten digits with a 2000 ms delay give 110 ticks in all and a window of 70: the first
// tone is asked for at the 40th tick.
int DialEngine::soundWindow(const QString& composedNumber, const DialSettings& settings)
{
    return toTicks(soundTotalMs(composedNumber, settings) - settings.delayBefore);
}

bool DialEngine::hasSomethingToDial(const QString& composedNumber)
{
    return count(composedNumber, isDigitCode) > 0;
}

DialEngine::Start DialEngine::start(const QString& composedNumber, const DialSettings& settings)
{
    // The earlier call has to end before m_settings and m_device are replaced, because hangUp()
    // reads both to reach the right device with the right cancel text.
    if (m_calling)
        hangUp();
    const bool device = (settings.device == DialSettings::Modem && m_modem)
                        || (settings.device == DialSettings::SoundCard && m_tones);
    // An empty number is refused only when a usable device is selected; without one the answer is
    // NoDevice, whatever the number.
    if (device && !hasSomethingToDial(composedNumber))
        return Start::NoNumber;
    m_settings = settings;
    m_device = settings.device;
    if (m_device == DialSettings::Modem && m_modem) {
        // Set before the port is opened because hangUp() returns at once when no call is in
        // progress. A failure in configure() or write() then still closes the port.
        m_calling = true;
        if (!m_modem->open(settings.modemPort) || !m_modem->configure(settings.modemSpeed)) {
            hangUp();
            return Start::CommunicationError;
        }
        m_modem->discardInput();
        m_modem->settle();
        if (!m_modem->write(modemText(composedNumber, settings))) {
            hangUp();
            return Start::CommunicationError;
        }
        m_countdown = modemTicks(composedNumber, settings);
        return Start::Calling;
    }
    if (m_device == DialSettings::SoundCard && m_tones) {
        m_calling = true;
        m_digits = filterNumber(composedNumber);
        m_next = 0;
        m_countdown = soundTicks(composedNumber, settings);
        m_window = soundWindow(composedNumber, settings);
        return Start::Calling;
    }
    return Start::NoDevice;
}

bool DialEngine::tick()
{
    if (!m_calling)
        return false;
    --m_countdown;
    // The call ends when the countdown reaches 1, so a start value of 110 lasts 109 ticks. A start
    // value of 0 ends at the first tick.
    if (m_countdown <= 1) {
        hangUp();
        return false;
    }
    if (m_device == DialSettings::SoundCard && m_countdown <= m_window && m_next < m_digits.size()) {
        // A refused tone is asked for again at the next tick, so each tone follows the end of the
        // previous one.
        if (m_tones->play(m_digits[m_next]) == TonePlayer::Result::Playing)
            ++m_next;
    }
    return true;
}

void DialEngine::hangUp()
{
    if (!m_calling)
        return;
    m_countdown = 0;
    // A port that did not open gets no hang-up text. The text must go out before close(), while
    // the line can still carry it.
    if (m_device == DialSettings::Modem && m_modem && m_modem->isOpen()) {
        m_modem->discardInput();
        m_modem->write(hangUpText(m_settings));
        m_modem->discardInput();
        m_modem->close();
    }
    if (m_device == DialSettings::SoundCard && m_tones) {
        m_tones->stop();
        m_digits.clear();
        m_next = 0;
        m_window = 0;
    }
    m_calling = false;
}
