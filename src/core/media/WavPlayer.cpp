#include "media/WavPlayer.h"

#include <QAudioDevice>
#include <QAudioOutput>
#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QSoundEffect>
#include <QTemporaryFile>
#include <QUrl>
#include <QtEndian>

#include <algorithm>
#include <limits>

namespace {

// Enough for the seventeen touch tones, the alarm and a few short voices; older ones go first.
constexpr std::size_t kKeptEffects = 24;
// Sounds up to this size start at once through a sound effect; a longer voice, which a sound
// effect would hold whole in memory and in a temporary file, streams through the media player.
constexpr qsizetype kMaxEffectSize = 256 * 1024;

std::function<bool()>& outputCheck()
{
    static std::function<bool()> check;
    return check;
}

} // namespace

WavPlayer::WavPlayer(QObject* parent) : QObject(parent) {}

WavPlayer::~WavPlayer()
{
    stop();
}

WavPlayer& WavPlayer::voices()
{
    static WavPlayer* player = new WavPlayer(QCoreApplication::instance());
    return *player;
}

bool WavPlayer::hasOutput()
{
    if (outputCheck())
        return outputCheck()();
    return !QMediaDevices::audioOutputs().isEmpty();
}

void WavPlayer::setOutputCheck(std::function<bool()> check)
{
    outputCheck() = std::move(check);
}

WavPlayer::Format WavPlayer::formatOf(QByteArrayView wave)
{
    Format format;
    if (wave.size() < 12 || !wave.startsWith("RIFF") || wave.sliced(8, 4) != "WAVE")
        return format;
    quint32 byteRate = 0;
    qint64 dataSize = -1;
    bool haveFormat = false;
    qsizetype at = 12;
    while (at + 8 <= wave.size()) {
        const QByteArrayView id = wave.sliced(at, 4);
        const quint32 size = qFromLittleEndian<quint32>(wave.data() + at + 4);
        const qsizetype body = at + 8;
        if (id == "fmt " && size >= 16 && body + 16 <= wave.size()) {
            haveFormat = true;
            format.pcm = qFromLittleEndian<quint16>(wave.data() + body) == 1;
            byteRate = qFromLittleEndian<quint32>(wave.data() + body + 8);
        } else if (id == "data") {
            // A recorder that ended early may leave a length past the end: the bytes there count.
            dataSize = std::min<qint64>(size, wave.size() - body);
            break;
        }
        // Chunks are padded to an even length.
        at = body + qsizetype(size) + qsizetype(size & 1);
        if (qint64(at) > wave.size())
            break;
    }
    format.valid = haveFormat;
    if (haveFormat && format.pcm && byteRate > 0 && dataSize > 0)
        format.durationMs = int(std::min<qint64>(dataSize * 1000 / byteRate, std::numeric_limits<int>::max()));
    return format;
}

WavPlayer::Effect* WavPlayer::effectFor(const QByteArray& wave, const Format& format)
{
    for (auto it = m_effects.begin(); it != m_effects.end(); ++it) {
        if (it->wave == wave) {
            m_effects.splice(m_effects.begin(), m_effects, it);
            return &m_effects.front();
        }
    }
    Effect effect;
    effect.file = std::make_unique<QTemporaryFile>(QDir::temp().filePath(QStringLiteral("wavXXXXXX.wav")));
    if (!effect.file->open() || effect.file->write(wave) != wave.size() || !effect.file->flush())
        return nullptr;
    effect.file->close();
    effect.wave = wave;
    effect.effect = std::make_unique<QSoundEffect>();
    effect.effect->setSource(QUrl::fromLocalFile(effect.file->fileName()));
    effect.durationMs = format.durationMs;
    m_effects.push_front(std::move(effect));
    while (m_effects.size() > kKeptEffects)
        m_effects.pop_back(); // never the current one, which was just put first
    return &m_effects.front();
}

bool WavPlayer::play(const QByteArray& wave)
{
    if (wave.isEmpty() || !hasOutput())
        return false;
    stop();
    const Format format = formatOf(wave);
    if (!format.valid || !format.pcm || wave.size() > kMaxEffectSize)
        return playDecoded(wave);
    Effect* effect = effectFor(wave, format);
    if (!effect || effect->effect->status() == QSoundEffect::Error)
        return false;
    effect->effect->play();
    m_current = effect;
    m_started.start();
    return true;
}

bool WavPlayer::playDecoded(const QByteArray& wave)
{
    if (!m_player) {
        m_player = std::make_unique<QMediaPlayer>();
        m_output = std::make_unique<QAudioOutput>();
        m_player->setAudioOutput(m_output.get());
    }
    // The player reads the bytes while it plays: they stay here until the next sound.
    m_bytes = wave;
    m_buffer = std::make_unique<QBuffer>(&m_bytes);
    if (!m_buffer->open(QIODevice::ReadOnly))
        return false;
    m_player->setSourceDevice(m_buffer.get(), QUrl(QStringLiteral("voix.wav")));
    m_player->play();
    return true;
}

bool WavPlayer::isPlaying() const
{
    if (m_player && m_player->playbackState() == QMediaPlayer::PlayingState)
        return true;
    if (!m_current)
        return false;
    return m_current->effect->isPlaying() || (m_started.isValid() && m_started.elapsed() < m_current->durationMs);
}

void WavPlayer::stop()
{
    if (m_current)
        m_current->effect->stop();
    m_current = nullptr;
    m_started.invalidate();
    if (m_player) {
        m_player->stop();
        m_player->setSourceDevice(nullptr);
    }
    m_buffer.reset();
}
