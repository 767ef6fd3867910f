#pragma once

#include <QByteArray>
#include <QImage>
#include <optional>

// The photo as other programs exchange it: a .bmp file (the packed bitmap behind its 14-byte
// file header) between copies of the program, a plain picture for everyone else.
namespace PhotoTransfer {

// The .bmp file of a packed bitmap; empty when the bitmap's header cannot be read.
QByteArray bmpFileFromDib(QByteArrayView dib);
// The packed bitmap inside a .bmp file; nothing when the bytes are no .bmp file.
std::optional<QByteArray> dibFromBmpFile(QByteArrayView bmp);
// A 24-bit (or palette) packed bitmap of the picture, transparency dropped; empty for a null
// picture or one too large to hold.
QByteArray dibFromImage(const QImage& image);

} // namespace PhotoTransfer
