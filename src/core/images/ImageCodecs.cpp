#include "images/ImageCodecs.h"

#include "images/BmpCodec.h"
#include "images/CImage.h"
#include "images/DecodedImage.h"
#include "images/DibView.h"

bool ImageCodecs::decode(QByteArrayView data, DecodedImage& out)
{
    struct Decoder {
        bool (*decode)(QByteArrayView, DecodedImage&);
        int format;
    };
    static const Decoder decoders[] = {
        {&BmpCodec::decode, CImage::BmpWindows},
    };
    for (const Decoder& d : decoders) {
        DecodedImage result;
        if (!d.decode(data, result))
            continue;
        DibView view;
        if (!view.parse(result.dib))
            continue; // a decoder must hand back a sound bitmap
        if (result.formatCode == CImage::NoFormat)
            result.formatCode = d.format;
        out = std::move(result);
        return true;
    }
    return false;
}

bool ImageCodecs::encode(const CImage& image, int format, int option, ImageWriteBuffer& out)
{
    DibView view;
    if (!view.parse(image.dib()))
        return false;
    switch (format) {
    case CImage::BmpWindows:
    case CImage::BmpOs2:
    case CImage::BmpRle:
        return BmpCodec::encode(image, view, format, out);
    default:
        break;
    }
    (void)option;
    return false;
}
