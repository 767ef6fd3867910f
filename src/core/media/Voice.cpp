/*
 * Recognises, reads and writes wave sounds. readAll checks only size and completeness, while load
 * adds the demand that the content is a non-empty wave.
 */
#include "media/Voice.h"

#include "data/SafeSave.h"

#include <QFile>

namespace Voice {

bool isWave(QByteArrayView bytes)
{
    // The size test must come first, as it guards the slices after it. Bytes 4 to 7 hold the RIFF
    // length and are not compared.
    return bytes.size() >= MinSize && bytes.first(4) == "RIFF" && bytes.sliced(8, 8) == "WAVEfmt ";
}

bool fileLooksLikeWave(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    return isWave(file.read(ProbeSize));
}

std::optional<QByteArray> readAll(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const qint64 size = file.size();
    // The limit is checked before reading, so an oversized file is never brought into memory.
    if (size < 0 || size > MaxSize)
        return std::nullopt;
    QByteArray bytes = file.read(size);
    // A file that grew or shrank while it was read is not taken half way.
    if (bytes.size() != size || !file.atEnd())
        return std::nullopt;
    return bytes;
}

std::optional<QByteArray> load(const QString& path)
{
    std::optional<QByteArray> bytes = readAll(path);
    if (!bytes || bytes->isEmpty() || !isWave(*bytes))
        return std::nullopt;
    return bytes;
}

bool save(const QString& path, const QByteArray& voice)
{
    return SafeSave::save(path, voice) == SafeSave::Status::Ok;
}

} // namespace Voice
