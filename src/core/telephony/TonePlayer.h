#pragma once

#include <QChar>

#include <memory>

// Plays the touch tones of the sound-card dialing, one at a time and without waiting.
class TonePlayer
{
public:
    enum class Result
    {
        Playing,    // the sound of the character has started
        Busy,       // the previous sound still plays; ask again later
        Unavailable // no sound output, or no sound for that character
    };

    virtual ~TonePlayer() = default;
    virtual Result play(QChar c) = 0;
    virtual void stop() = 0;

    // The touch tones of ToneSounds on the default sound output.
    static std::unique_ptr<TonePlayer> soundCard();
};
