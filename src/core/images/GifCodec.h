#pragma once

#include <QByteArrayView>

struct DecodedImage;
class CImage;
class DibView;
class ImageWriteBuffer;

// GIF (format 4): the first image of a GIF87a or GIF89a file; written as GIF87a with LZW.
class GifCodec
{
public:
    static bool decode(QByteArrayView data, DecodedImage& out);
    // Palette images only (1, 4, 8 bits).
    static bool encode(const CImage& image, const DibView& dib, ImageWriteBuffer& out);
};
