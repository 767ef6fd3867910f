#include "images/ImageCodecs.h"

#include "images/BmpCodec.h"
#include "images/CImage.h"
#include "images/DecodedImage.h"
#include "images/DibView.h"
#include "images/GifCodec.h"
#include "images/JpegCodec.h"
#include "images/PcxCodec.h"
#include "images/PngCodec.h"
#include "images/TgaCodec.h"
#include "images/TiffCodec.h"

bool ImageCodecs::decode(QByteArrayView data, DecodedImage& out)
{
    struct Decoder {
        bool (*decode)(QByteArrayView, DecodedImage&);
        int format;
    };
    static const Decoder decoders[] = {
        {&BmpCodec::decode, CImage::BmpWindows}, {&PcxCodec::decode, CImage::Pcx},
        {&GifCodec::decode, CImage::Gif},         {&JpegCodec::decode, CImage::Jpeg},
        {&TiffCodec::decode, CImage::Tiff},       {&TgaCodec::decode, CImage::Tga},
        {&PngCodec::decode, CImage::Png},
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
    case CImage::Pcx: return PcxCodec::encode(image, view, out);
    case CImage::Gif: return GifCodec::encode(image, view, out);
    case CImage::Jpeg: return JpegCodec::encode(image, view, option, out);
    case CImage::Tiff: return TiffCodec::encode(image, view, option, out);
    case CImage::Tga: return TgaCodec::encode(image, view, option, out);
    case CImage::Png: return PngCodec::encode(image, view, out);
    default: return false;
    }
}
