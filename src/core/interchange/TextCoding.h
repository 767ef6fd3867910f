#pragma once

#include <QByteArray>
#include <QString>

// Text of files that come from other programs: code page 1252 as the program always wrote, or
// UTF-8 as most programs write today.
namespace TextCoding {

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool isValidUtf8(QByteArrayView bytes);

// UTF-8 when the bytes start with its byte-order mark or hold non-ASCII UTF-8 only; code page
// 1252 otherwise. The mark is not part of the text.
QString decodeGuess(QByteArrayView bytes);

} // namespace TextCoding
