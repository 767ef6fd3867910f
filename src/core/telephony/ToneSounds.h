#pragma once

#include <QByteArray>
#include <QChar>

// The sounds of the program as RIFF WAVE bytes (PCM, one channel, 8-bit unsigned), generated
// rather than stored: the touch tones of the sound-card dialing and the alarm sound.
namespace ToneSounds {

constexpr int ToneRate = 11025;
constexpr int ToneSamples = 2645;        // 240 ms
constexpr int ToneSoundedSamples = 1983; // the rest is silence
constexpr int PauseSamples = 22078;      // 2 s of silence for "," and "~"
constexpr int AlarmRate = 22050;
constexpr int AlarmSamples = 44670;

// The two frequencies of a touch-tone character (0 to 9, A to D either case, * and #);
// false for any other character.
bool frequencies(QChar c, int* low, int* high);

// True for the characters that have a sound: the touch-tone characters, "," and "~".
bool hasSound(QChar c);

// The wave of a touch-tone character, the silence for "," and "~", empty for anything else.
QByteArray dtmf(QChar c);
QByteArray alarm();

// A mono 8-bit PCM wave file around the samples.
QByteArray wave(int sampleRate, const QByteArray& samples);
// The play time of such a wave, in milliseconds (0 when the bytes are not one).
int durationMs(const QByteArray& waveBytes);

} // namespace ToneSounds
