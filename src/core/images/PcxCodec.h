#pragma once

#include <QByteArrayView>

struct DecodedImage;
class CImage;
class DibView;
class ImageWriteBuffer;

// ZSoft PCX (format 3): 1, 4 (packed or four planes), 8 and 24 bits (three planes).
class PcxCodec
{
public:
    static bool decode(QByteArrayView data, DecodedImage& out);
    static bool encode(const CImage& image, const DibView& dib, ImageWriteBuffer& out);
};
