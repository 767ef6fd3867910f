#pragma once

#include <QByteArray>
#include <QObject>
#include <functional>
#include <memory>

class QAudioOutput;
class QBuffer;
class QMediaPlayer;

// Plays a contact's voice from memory without waiting. Where there is no sound output nothing
// plays and nothing fails; a voice still playing is stopped by the next one.
class VoicePlayer : public QObject
{
    Q_OBJECT
public:
    explicit VoicePlayer(QObject* parent = nullptr);
    ~VoicePlayer() override;

    // The one player of the program.
    static VoicePlayer& instance();

    // True when the voice was handed to the sound output.
    bool play(const QByteArray& wave);
    void stop();
    // The desktop's alert sound, for the editor's play command without a voice.
    static void alert();

    // Whether a sound output exists; tests replace the check.
    static void setOutputCheck(std::function<bool()> check);
    static bool hasOutput();

private:
    std::unique_ptr<QMediaPlayer> m_player;
    std::unique_ptr<QAudioOutput> m_output;
    std::unique_ptr<QBuffer> m_buffer;
    QByteArray m_bytes;
};
