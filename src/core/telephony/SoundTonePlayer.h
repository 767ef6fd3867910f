#pragma once

#include "telephony/TonePlayer.h"

#include <QElapsedTimer>
#include <map>

#include <memory>

class QSoundEffect;
class QTemporaryFile;

// Plays the touch tones on the default sound output through Qt Multimedia. Each sound is
// written once to a temporary "wav" file that lives as long as the player.
class SoundTonePlayer final : public TonePlayer
{
public:
    SoundTonePlayer();
    ~SoundTonePlayer() override;
    SoundTonePlayer(const SoundTonePlayer&) = delete;
    SoundTonePlayer& operator=(const SoundTonePlayer&) = delete;

    static bool hasOutput();

    Result play(QChar c) override;
    void stop() override;

private:
    struct Sound
    {
        std::unique_ptr<QTemporaryFile> file;
        std::unique_ptr<QSoundEffect> effect;
        int durationMs = 0;
    };

    Sound* soundFor(QChar c);
    bool busy() const;

    std::map<char16_t, Sound> m_sounds;
    Sound* m_current = nullptr;
    QElapsedTimer m_started;
};
