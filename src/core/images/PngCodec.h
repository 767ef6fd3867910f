#pragma once

#include <QByteArrayView>

struct DecodedImage;
class CImage;
class DibView;
class ImageWriteBuffer;

// PNG (format 8) through libpng; read from memory, written at compression level 9.
class PngCodec
{
public:
    static bool decode(QByteArrayView data, DecodedImage& out);
    static bool encode(const CImage& image, const DibView& dib, ImageWriteBuffer& out);
};
