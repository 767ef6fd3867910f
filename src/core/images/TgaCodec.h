#pragma once

#include <QByteArrayView>

struct DecodedImage;
class CImage;
class DibView;
class ImageWriteBuffer;

// Truevision TGA (format 7): colour-mapped 8-bit and true-colour 24-bit, raw or RLE.
class TgaCodec
{
public:
    static bool decode(QByteArrayView data, DecodedImage& out);
    // option 0 raw, 1 RLE. 8-bit and 24-bit images only.
    static bool encode(const CImage& image, const DibView& dib, int option, ImageWriteBuffer& out);
};
