#pragma once

#include <QByteArrayView>

struct DecodedImage;
class CImage;
class DibView;
class ImageWriteBuffer;

// JPEG (format 5) through libjpeg: JFIF or Exif files read from memory; 24-bit and grey
// images written with the given quality.
class JpegCodec
{
public:
    static bool decode(QByteArrayView data, DecodedImage& out);
    static bool encode(const CImage& image, const DibView& dib, int quality, ImageWriteBuffer& out);
};
