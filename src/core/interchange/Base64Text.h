#pragma once

#include <QByteArray>

// Base64 as vCards carry it: the standard alphabet with '=' padding. The decoder is lenient the
// way card readers must be: it skips anything outside the alphabet (the line breaks and indents
// of folded data) and stops at the first padded group.
namespace Base64Text {

QByteArray encode(QByteArrayView bytes);
// The encoded text cut into lines of 76 characters, each preceded by the indent and ended by
// CR LF.
QByteArray encodeLines(QByteArrayView bytes, QByteArrayView indent = "  ", int lineLength = 76);
QByteArray decode(QByteArrayView text);

} // namespace Base64Text
