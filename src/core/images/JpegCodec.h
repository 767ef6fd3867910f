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
    // A progressive picture of more scans than this is refused. Each scan is one more pass over
    // every block of the picture, so a file that repeats its scans costs time out of all
    // proportion to its size (a minute for 0.6 MB); encoders write a dozen or so, and the most
    // finely split scripts stay well below this. The same guard as libjpeg-turbo's scan limit.
    static constexpr int MaxScans = 100;

    static bool decode(QByteArrayView data, DecodedImage& out);
    static bool encode(const CImage& image, const DibView& dib, int quality, ImageWriteBuffer& out);
};
