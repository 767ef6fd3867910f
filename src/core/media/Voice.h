#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// A contact's voice is the whole content of a WAV file, kept as it was read.
namespace Voice {

// Fewer bytes cannot hold a RIFF header and the start of a wave format chunk.
inline constexpr qsizetype MinSize = 20;
// Dropped files are tested on this many first bytes.
inline constexpr qsizetype ProbeSize = 50;
// A voice is held in memory and inside the contact file; larger files are refused as unloadable.
inline constexpr qint64 MaxSize = 256LL * 1024 * 1024;

// At least MinSize bytes, "RIFF" first and "WAVEfmt " at offset 8: another RIFF kind (an AVI, a
// WebP picture) is no voice.
bool isWave(QByteArrayView bytes);
// The same test on the first bytes of a file.
bool fileLooksLikeWave(const QString& path);

// The whole file when it opens, is not empty, passes the wave test, fits in memory and reads
// completely; nothing otherwise (text 1035).
std::optional<QByteArray> load(const QString& path);
// The whole file as it is, without the wave test (what an external recorder left); nothing when
// it cannot be read completely or is too large.
std::optional<QByteArray> readAll(const QString& path);

// Writes the bytes unchanged, replacing the file through a temporary one; false when it cannot
// be written (text 1121).
bool save(const QString& path, const QByteArray& voice);

} // namespace Voice
