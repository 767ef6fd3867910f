#include "reminders/AlarmSound.h"

#include "telephony/SoundTonePlayer.h"
#include "telephony/ToneSounds.h"

#include <QDir>
#include <QSoundEffect>
#include <QTemporaryFile>
#include <QUrl>

AlarmSound::AlarmSound(QObject* parent)
    : QObject(parent)
{
}

AlarmSound::~AlarmSound() = default;

void AlarmSound::play()
{
    if (!SoundTonePlayer::hasOutput())
        return;
    if (!m_effect) {
        // The sound effect plays files only: the wave goes to a temporary file deleted with us.
        m_file = std::make_unique<QTemporaryFile>(QDir::temp().filePath(QStringLiteral("wavXXXXXX.wav")));
        if (!m_file->open() || m_file->write(ToneSounds::alarm()) < 0 || !m_file->flush()) {
            m_file.reset();
            return;
        }
        m_effect = std::make_unique<QSoundEffect>();
        m_effect->setSource(QUrl::fromLocalFile(m_file->fileName()));
    }
    m_effect->play();
}
