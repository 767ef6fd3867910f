#pragma once

#include <QByteArrayView>

struct DecodedImage;
class CImage;
class ImageWriteBuffer;

// The load and save frame: the decoders in their fixed order, and the writer per format.
class ImageCodecs
{
public:
    // Tries BMP, PCX, GIF, JPEG, TIFF, TGA, PNG; the first that succeeds wins. A decoder that
    // leaves the format code at 9 gets its own. Then any other format Qt's image plugins read,
    // as a 24-bit picture with format code 9.
    static bool decode(QByteArrayView data, DecodedImage& out);
    static bool encode(const CImage& image, int format, int option, ImageWriteBuffer& out);
};
