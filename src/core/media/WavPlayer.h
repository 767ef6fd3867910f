#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>

#include <functional>
#include <list>
#include <memory>

class QAudioOutput;
class QBuffer;
class QMediaPlayer;
class QSoundEffect;
class QTemporaryFile;

// Plays WAV bytes held in memory on the default sound output, without waiting: the touch tones,
// the alarm sound and the contacts' voices. Where there is no sound output nothing plays and
// nothing fails; a sound still playing is stopped by the next one of the same player.
//
// Short PCM waves go through a sound effect, which starts at once (the touch tones are paced to
// a few hundred milliseconds): each is written once to a temporary "wav" file that lives as long
// as the player. Longer ones and compressed waves (the ADPCM or GSM voices of old recorders) go
// to the media player, which streams and decodes them from memory.
class WavPlayer : public QObject
{
    Q_OBJECT
public:
    explicit WavPlayer(QObject* parent = nullptr);
    ~WavPlayer() override;

    // The player of the contacts' voices, one for the program.
    static WavPlayer& voices();

    // True when the sound was handed to the output.
    bool play(const QByteArray& wave);
    void stop();
    // The last sound still plays: the output says so, or its own length has not passed yet (an
    // output may report the end a little late or early).
    bool isPlaying() const;

    // Whether a sound output exists; tests replace the check.
    static bool hasOutput();
    static void setOutputCheck(std::function<bool()> check);

    struct Format
    {
        bool valid = false; // a RIFF WAVE with a format chunk
        bool pcm = false;   // uncompressed samples
        int durationMs = 0; // the play time of a PCM wave, 0 when unknown
    };
    // What the bytes hold, read from their chunks; any bytes, never trusted.
    static Format formatOf(QByteArrayView wave);

private:
    struct Effect
    {
        QByteArray wave;
        std::unique_ptr<QTemporaryFile> file;
        std::unique_ptr<QSoundEffect> effect;
        int durationMs = 0;
    };
    Effect* effectFor(const QByteArray& wave, const Format& format);
    bool playDecoded(const QByteArray& wave);

    std::list<Effect> m_effects; // the most recently used first
    Effect* m_current = nullptr;
    QElapsedTimer m_started;

    std::unique_ptr<QMediaPlayer> m_player;
    std::unique_ptr<QAudioOutput> m_output;
    std::unique_ptr<QBuffer> m_buffer;
    QByteArray m_bytes;
};
