#include "images/ImageCodecs.h"

#include "images/BmpCodec.h"
#include "images/CImage.h"
#include "images/DecodedImage.h"
#include "images/DibBuilder.h"
#include "images/DibView.h"
#include "images/GifCodec.h"
#include "images/JpegCodec.h"
#include "images/PcxCodec.h"
#include "images/PngCodec.h"
#include "images/TgaCodec.h"
#include "images/TiffCodec.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>

namespace {

// Formats the program reads with its own codecs. Data that Qt takes for one of them and that
// those codecs refused is damaged, and stays refused.
bool ownFormat(const QByteArray& format)
{
    static const char* const Own[] = {"bmp", "dib", "gif", "jpeg", "jpg", "png", "tif", "tiff", "tga", "pcx"};
    for (const char* own : Own) {
        if (format == own)
            return true;
    }
    return false;
}

// Any other picture Qt's image plugins read (WebP, ICO, PPM, XPM and the like, so that a photo
// from a phone or a browser can be dropped on a contact) becomes a 24-bit picture laid on white
// where it is transparent. It keeps format code 9: none of the nine formats describes it.
bool decodeWithQt(QByteArrayView data, DecodedImage& out)
{
    QByteArray bytes = QByteArray::fromRawData(data.data(), data.size());
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::ReadOnly))
        return false;
    QImageReader reader(&buffer);
    reader.setDecideFormatFromContent(true);
    const QByteArray format = reader.format().toLower();
    if (format.isEmpty() || ownFormat(format))
        return false;
    const QSize announced = reader.size();
    if (announced.isValid() && !DibBuilder::sizeAllowed(announced.width(), announced.height(), 32))
        return false;
    QImage image;
    if (!reader.read(&image) || image.isNull()
        || !DibBuilder::sizeAllowed(image.width(), image.height(), 32))
        return false;
    // Qt gives pictures without a resolution its own default; those get the program's default.
    const QImage fresh(1, 1, QImage::Format_RGB32);
    const bool ownResolution = image.dotsPerMeterX() != fresh.dotsPerMeterX()
        || image.dotsPerMeterY() != fresh.dotsPerMeterY();
    image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    DibBuilder b;
    if (!b.create(image.width(), image.height(), 24, 0, ownResolution ? image.dotsPerMeterX() : 0,
                  ownResolution ? image.dotsPerMeterY() : 0))
        return false;
    for (int y = 0; y < image.height(); ++y) {
        const auto* src = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        uchar* r = b.row(y);
        for (int x = 0; x < image.width(); ++x) {
            const int white = 255 - qAlpha(src[x]);
            r[x * 3] = static_cast<uchar>(qMin(255, qBlue(src[x]) + white));
            r[x * 3 + 1] = static_cast<uchar>(qMin(255, qGreen(src[x]) + white));
            r[x * 3 + 2] = static_cast<uchar>(qMin(255, qRed(src[x]) + white));
        }
    }
    out.dib = b.take();
    out.formatCode = CImage::NoFormat;
    out.pixelKind = CImage::Rgb24;
    out.transparency = 0;
    return true;
}

} // namespace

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
    DecodedImage result;
    if (!decodeWithQt(data, result))
        return false;
    out = std::move(result);
    return true;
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
