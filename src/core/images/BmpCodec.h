#pragma once

#include <QByteArrayView>

struct DecodedImage;
class CImage;
class DibView;
class ImageWriteBuffer;

// Windows BMP (format 0), OS/2 BMP (format 1) and RLE4/RLE8 compressed BMP (format 2).
class BmpCodec
{
public:
    static bool decode(QByteArrayView data, DecodedImage& out);
    // format: 0, 1 or 2. Refuses what the variant cannot hold (RLE: 4 and 8 bits only).
    static bool encode(const CImage& image, const DibView& dib, int format, ImageWriteBuffer& out);
};
