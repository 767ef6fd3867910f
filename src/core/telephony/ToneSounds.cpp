/*
 * Generates the program's sounds as complete wave files in memory. dtmf() and alarm() fill a
 * buffer with silence, write sine samples over part of it and pass it to wave(), which adds the
 * header. durationMs() reads the play time back from the fixed header positions that wave()
 * writes.
 */
#include "telephony/ToneSounds.h"

#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace ToneSounds {

namespace {

// Unsigned 8-bit samples swing around 128, so this value, not 0, is the rest level.
constexpr int kSilence = 128;
constexpr int kHeaderSize = 44;

void appendLe32(QByteArray& out, quint32 v)
{
    char b[4];
    qToLittleEndian(v, b);
    out.append(b, 4);
}

void appendLe16(QByteArray& out, quint16 v)
{
    char b[2];
    qToLittleEndian(v, b);
    out.append(b, 2);
}

char sample(double value)
{
    return static_cast<char>(static_cast<unsigned char>(std::clamp(std::lround(value), 0L, 255L)));
}

} // namespace

bool frequencies(QChar c, int* low, int* high)
{
    static constexpr char kKeys[4][5] = {"123A", "456B", "789C", "*0#D"};
    static constexpr int kLow[4] = {697, 770, 852, 941};
    static constexpr int kHigh[4] = {1209, 1336, 1477, 1633};
    // Anything outside ASCII becomes 0 and matches no key; a bare cast would keep only the low
    // byte and take U+0631 for "1".
    const char key = static_cast<char>(c.toUpper().unicode() < 128 ? c.toUpper().unicode() : 0);
    for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < 4; ++column) {
            if (key != 0 && kKeys[row][column] == key) {
                *low = kLow[row];
                *high = kHigh[column];
                return true;
            }
        }
    }
    return false;
}

bool hasSound(QChar c)
{
    int low = 0;
    int high = 0;
    return c == u',' || c == u'~' || frequencies(c, &low, &high);
}

QByteArray dtmf(QChar c)
{
    if (c == u',' || c == u'~')
        return wave(ToneRate, QByteArray(PauseSamples, static_cast<char>(kSilence)));
    int f1 = 0;
    int f2 = 0;
    if (!frequencies(c, &f1, &f2))
        return {};
    // Only the first 1983 samples are overwritten; the remaining 662, about 60 ms, stay silent and
    // separate one tone from the next.
    QByteArray samples(ToneSamples, static_cast<char>(kSilence));
    const double step = 2.0 * std::numbers::pi / ToneRate;
    // Two sines of 63.75 each peak together at 255.5, which rounds to 256; the clamp in sample()
    // keeps that from wrapping to 0.
    for (int n = 0; n < ToneSoundedSamples; ++n)
        samples[n] = sample(128.0 + 63.75 * (std::sin(step * f1 * n) + std::sin(step * f2 * n)));
    return wave(ToneRate, samples);
}

QByteArray alarm()
{
    // Three pairs of short chimes (a fifth apart) with soft edges, then silence: about 2 s.
    QByteArray samples(AlarmSamples, static_cast<char>(kSilence));
    const int beep = AlarmRate * 18 / 100; // 180 ms
    const int gap = AlarmRate * 6 / 100;   // 60 ms
    const int fade = AlarmRate / 200;      // 5 ms
    const double pitches[2] = {880.0, 1318.5};
    int at = 0;
    for (int pair = 0; pair < 3; ++pair) {
        for (double pitch : pitches) {
            for (int n = 0; n < beep && at + n < AlarmSamples; ++n) {
                // The volume rises from 0 over the first 110 samples and falls back to 0 at the
                // last one, since a hard edge would click.
                const double edge = std::min({1.0, double(n) / fade, double(beep - 1 - n) / fade});
                samples[at + n] =
                    sample(128.0 + 100.0 * edge * std::sin(2.0 * std::numbers::pi * pitch * n / AlarmRate));
            }
            at += beep + gap;
        }
        at += gap * 2;
    }
    return wave(AlarmRate, samples);
}

QByteArray wave(int sampleRate, const QByteArray& samples)
{
    QByteArray out;
    out.reserve(kHeaderSize + samples.size() + 1);
    const auto dataSize = static_cast<quint32>(samples.size());
    out.append("RIFF", 4);
    // Counts everything after the first 8 bytes, padding included: 2645 samples give 36 + 2645 + 1
    // = 2682, while the data chunk still states 2645.
    appendLe32(out, 36 + dataSize + (dataSize & 1));
    out.append("WAVEfmt ", 8);
    appendLe32(out, 16);
    appendLe16(out, 1); // PCM
    appendLe16(out, 1); // one channel
    appendLe32(out, static_cast<quint32>(sampleRate));
    appendLe32(out, static_cast<quint32>(sampleRate)); // bytes per second
    appendLe16(out, 1);                                // block align
    appendLe16(out, 8);                                // bits per sample
    out.append("data", 4);
    appendLe32(out, dataSize);
    out.append(samples);
    if (dataSize & 1)
        out.append(static_cast<char>(0)); // chunks are padded to an even size
    return out;
}

int durationMs(const QByteArray& waveBytes)
{
    if (waveBytes.size() < kHeaderSize || !waveBytes.startsWith("RIFF"))
        return 0;
    const quint32 rate = qFromLittleEndian<quint32>(waveBytes.constData() + 24);
    const quint32 size = qFromLittleEndian<quint32>(waveBytes.constData() + 40);
    if (rate == 0)
        return 0;
    // One byte is one sample, so size over rate is seconds; multiplying in 64 bits avoids overflow
    // for large sizes. An alarm of 44670 samples at 22050 Hz gives 2025.
    return static_cast<int>(static_cast<quint64>(size) * 1000 / rate);
}

} // namespace ToneSounds
