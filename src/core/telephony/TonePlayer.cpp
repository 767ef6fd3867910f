/*
 * Provides the player returned by soundCard(): each request generates the character's wave anew
 * and hands the bytes straight to a WavPlayer, which also tells whether the previous tone still
 * plays.
 */
#include "telephony/TonePlayer.h"

#include "media/WavPlayer.h"
#include "telephony/ToneSounds.h"

namespace {

class SoundCardTones final : public TonePlayer
{
public:
    Result play(QChar c) override
    {
        if (m_player.isPlaying())
            return Result::Busy;
        if (!WavPlayer::hasOutput())
            return Result::Unavailable;
        // "," and "~" share one silence, and a letter its capital.
        const QByteArray wave = ToneSounds::dtmf(c == u'~' ? QChar(u',') : c.toUpper());
        // An empty wave marks a character without a sound; it never reaches the player.
        if (wave.isEmpty() || !m_player.play(wave))
            return Result::Unavailable;
        return Result::Playing;
    }
    void stop() override { m_player.stop(); }

private:
    WavPlayer m_player;
};

} // namespace

std::unique_ptr<TonePlayer> TonePlayer::soundCard()
{
    return std::make_unique<SoundCardTones>();
}
