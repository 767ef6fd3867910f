#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// Code page 1252 is the byte form of every text in the program's files. The table is our own
// rather than a codec's: the five bytes the code page leaves undefined (0x81, 0x8D, 0x8F, 0x90,
// 0x9D) must come back as the same bytes, or an old file would change on its first save.
namespace Cp1252 {

QString decode(QByteArrayView bytes);

// The bytes of the text, or nothing when some character has no place in the code page.
std::optional<QByteArray> encode(QStringView text);

bool canEncode(QStringView text);

// Writes the text's bytes to out (room for text.size() bytes); false, with out partly written,
// when some character has no place in the code page.
bool encodeTo(QStringView text, char* out);

// Lossy form for places that cannot carry anything else: unknown characters become '?'.
QByteArray encodeLossy(QStringView text);

} // namespace Cp1252
