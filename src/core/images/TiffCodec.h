#pragma once

#include <QByteArrayView>

struct DecodedImage;
class CImage;
class DibView;
class ImageWriteBuffer;

// TIFF (format 6) through libtiff, read from and written to memory.
class TiffCodec
{
public:
    static bool decode(QByteArrayView data, DecodedImage& out);
    // option: 0 none, 1 PackBits, 2 LZW, 3 JPEG, 4 CCITT group 3, 5 CCITT group 4.
    static bool encode(const CImage& image, const DibView& dib, int option, ImageWriteBuffer& out);
};
