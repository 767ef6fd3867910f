/*
 * Plays one touch tone at a time without waiting for its end. On first use a character's wave is
 * generated, written to a temporary file and loaded into an effect; later calls take that effect
 * from the map. play() records the running sound and its start time, which busy() reads and stop()
 * resets.
 */
#include "telephony/SoundTonePlayer.h"

#include "telephony/ToneSounds.h"

#include <QAudioDevice>
#include <QDir>
#include <QMediaDevices>
#include <QSoundEffect>
#include <QTemporaryFile>
#include <QUrl>

SoundTonePlayer::SoundTonePlayer() = default;

SoundTonePlayer::~SoundTonePlayer()
{
    stop();
}

bool SoundTonePlayer::hasOutput()
{
    return !QMediaDevices::audioOutputs().isEmpty();
}

SoundTonePlayer::Sound* SoundTonePlayer::soundFor(QChar c)
{
    // "," and "~" share one silence, and a letter its capital.
    const char16_t key = c == u'~' ? u',' : c.toUpper().unicode();
    const auto it = m_sounds.find(key);
    if (it != m_sounds.end())
        return &it->second;

    const QByteArray wave = ToneSounds::dtmf(QChar(key));
    if (wave.isEmpty())
        return nullptr;
    Sound sound;
    sound.file = std::make_unique<QTemporaryFile>(QDir::tempPath() + QStringLiteral("/wavXXXXXX.wav"));
    // A failure here returns before anything enters the map, so the next request for this
    // character tries again.
    if (!sound.file->open() || sound.file->write(wave) != wave.size() || !sound.file->flush())
        return nullptr;
    sound.file->close();
    sound.effect = std::make_unique<QSoundEffect>();
    sound.effect->setSource(QUrl::fromLocalFile(sound.file->fileName()));
    sound.durationMs = ToneSounds::durationMs(wave);
    // Map nodes stay in place when others are added, so m_current may keep pointing at this entry.
    return &m_sounds.emplace(key, std::move(sound)).first->second;
}

bool SoundTonePlayer::busy() const
{
    // A 2645-sample tone at 11025 Hz counts as 239 ms, and play() answers Busy at least that long
    // unless stop() intervenes.
    if (!m_current)
        return false;
    // The output may report the end a little late or early; the sound's own length decides too.
    return m_current->effect->isPlaying() ||
           (m_started.isValid() && m_started.elapsed() < m_current->durationMs);
}

TonePlayer::Result SoundTonePlayer::play(QChar c)
{
    if (busy())
        return Result::Busy;
    if (!hasOutput())
        return Result::Unavailable;
    Sound* sound = soundFor(c);
    if (!sound || sound->effect->status() == QSoundEffect::Error)
        return Result::Unavailable;
    sound->effect->play();
    m_current = sound;
    m_started.start();
    return Result::Playing;
}

void SoundTonePlayer::stop()
{
    if (m_current)
        m_current->effect->stop();
    m_current = nullptr;
    m_started.invalidate();
}
