/*
 * Plays wave bytes from memory through one QMediaPlayer, created at the first voice and then
 * reused. The player reads from m_buffer, which reads from m_bytes, so stop() has to detach and
 * drop the buffer before the bytes are replaced.
 */
#include "media/VoicePlayer.h"

#include <QApplication>
#include <QAudioDevice>
#include <QAudioOutput>
#include <QBuffer>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QUrl>

namespace {

std::function<bool()>& outputCheck()
{
    static std::function<bool()> check;
    return check;
}

} // namespace

VoicePlayer::VoicePlayer(QObject* parent)
    : QObject(parent)
{
}

VoicePlayer::~VoicePlayer()
{
    stop();
}

VoicePlayer& VoicePlayer::instance()
{
    // Owned by the application object, so it is destroyed along with it and must not be used
    // afterwards.
    static VoicePlayer* player = new VoicePlayer(qApp);
    return *player;
}

void VoicePlayer::setOutputCheck(std::function<bool()> check)
{
    outputCheck() = std::move(check);
}

bool VoicePlayer::hasOutput()
{
    if (outputCheck())
        return outputCheck()();
    return !QMediaDevices::audioOutputs().isEmpty();
}

bool VoicePlayer::play(const QByteArray& wave)
{
    if (wave.isEmpty() || !hasOutput())
        return false;
    // Comes before m_bytes is assigned, as the old buffer still points to it.
    stop();
    if (!m_player) {
        m_player = std::make_unique<QMediaPlayer>();
        m_output = std::make_unique<QAudioOutput>();
        m_player->setAudioOutput(m_output.get());
    }
    // The player reads the bytes while it plays: they stay here until the next voice.
    m_bytes = wave;
    // QBuffer keeps a pointer to m_bytes and makes no copy.
    m_buffer = std::make_unique<QBuffer>(&m_bytes);
    if (!m_buffer->open(QIODevice::ReadOnly))
        return false;
    m_player->setSourceDevice(m_buffer.get(), QUrl(QStringLiteral("voix.wav")));
    m_player->play();
    return true;
}

void VoicePlayer::stop()
{
    if (m_player) {
        m_player->stop();
        // The player lets go of the buffer before reset() destroys it.
        m_player->setSourceDevice(nullptr);
    }
    m_buffer.reset();
}

void VoicePlayer::alert()
{
    QApplication::beep();
}
