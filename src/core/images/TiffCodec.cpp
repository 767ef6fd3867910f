/*
 * Reads TIFF pictures into a DIB and writes DIBs out as TIFF, with libtiff working on memory
 * through a set of callbacks over one MemoryFile. Decoding checks the signature, reads the tags,
 * picks a target depth, then either copies palette scanlines unchanged or has libtiff render RGBA
 * and reduces that to grey or 24-bit colour. Encoding sets the tags first, then writes the rows
 * and the directory, and hands the bytes on only after the TIFF handle is closed. In both
 * directions the MemoryFile must outlive the handle, because libtiff keeps a pointer to it.
 */
#include "images/TiffCodec.h"

#include "images/CImage.h"
#include "images/DecodedImage.h"
#include "images/DibBuilder.h"
#include "images/DibView.h"
#include "images/ImageWriteBuffer.h"

#include <QByteArray>

#include <cmath>
#include <cstring>
#include <vector>

#include <tiffio.h>

namespace {

// Inches in a metre, 1 / 0.0254: multiplying pixels per inch by it gives the pixels per metre that
// a DIB stores.
constexpr double MetresPerInchInverse = 39.37007874015748;

// A memory file for libtiff: reads from the caller's bytes, or writes into a growing array
// (the writer seeks back to patch directory offsets, so it cannot stream).
struct MemoryFile
{
    // Borrowed bytes for reading; the caller keeps them alive while the handle is open.
    const uchar* data = nullptr;
    // Set only when encoding. Its presence is what permits memWrite and turns memRead to the
    // written bytes.
    QByteArray* sink = nullptr;
    qint64 size = 0;
    qint64 pos = 0;
};

// Gives back at most what is left after the position, and 0 when a seek has gone past the end.
// With a sink it reads the output itself, so libtiff can reread what it has already written.
tmsize_t memRead(thandle_t h, void* buf, tmsize_t n)
{
    auto* f = static_cast<MemoryFile*>(h);
    const qint64 available = f->pos < f->size ? f->size - f->pos : 0;
    const qint64 count = qMin<qint64>(n, available);
    if (count > 0) {
        const uchar* src = f->sink ? reinterpret_cast<const uchar*>(f->sink->constData()) : f->data;
        memcpy(buf, src + f->pos, static_cast<size_t>(count));
        f->pos += count;
    }
    return static_cast<tmsize_t>(count);
}

// Writes at the current position, growing the array only when the write passes its end: 4 bytes at
// position 4 of a 100-byte file leave the size at 100, while 20 bytes at position 100 make it 120.
// A file without a sink and output beyond the size limit both return -1.
tmsize_t memWrite(thandle_t h, void* buf, tmsize_t n)
{
    auto* f = static_cast<MemoryFile*>(h);
    if (!f->sink || n < 0 || f->pos + n > DibBuilder::MaxBytes * 2)
        return -1;
    if (f->pos + n > f->sink->size())
        f->sink->resize(f->pos + n);
    // The data pointer is taken after the resize, which may have moved the storage.
    memcpy(f->sink->data() + f->pos, buf, static_cast<size_t>(n));
    f->pos += n;
    f->size = f->sink->size();
    return n;
}

// The offset arrives unsigned; casting it to a signed type lets a backward relative seek come out
// as a negative step. Positions past the end are accepted, and a refused target leaves the
// position as it was.
toff_t memSeek(thandle_t h, toff_t offset, int whence)
{
    auto* f = static_cast<MemoryFile*>(h);
    qint64 base = 0;
    if (whence == SEEK_CUR)
        base = f->pos;
    else if (whence == SEEK_END)
        base = f->size;
    const qint64 target = base + static_cast<qint64>(offset);
    if (target < 0 || target > (qint64(1) << 40))
        return static_cast<toff_t>(-1);
    f->pos = target;
    return static_cast<toff_t>(target);
}

// Nothing to release: the MemoryFile belongs to decode or encode.
int memClose(thandle_t) { return 0; }
toff_t memSize(thandle_t h) { return static_cast<toff_t>(static_cast<MemoryFile*>(h)->size); }
// Returning 0 says that mapping is not available, so libtiff goes through memRead.
int memMap(thandle_t, void**, toff_t*) { return 0; }
void memUnmap(thandle_t, void*, toff_t) {}

// A nonzero result tells libtiff that the message is dealt with, so its global handlers are not
// called and nothing is printed.
int quietHandler(TIFF*, void*, const char*, const char*, va_list) { return 1; }

// Opens a handle over the given file, or returns null. libtiff copies the settings while opening,
// so the options are freed whether or not the open succeeded. The allocation limit keeps a damaged
// header from requesting huge buffers.
TIFF* openMemory(MemoryFile& file, const char* mode)
{
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    if (!options)
        return nullptr;
    TIFFOpenOptionsSetMaxSingleMemAlloc(options, DibBuilder::MaxBytes * 2);
    TIFFOpenOptionsSetErrorHandlerExtR(options, &quietHandler, nullptr);
    TIFFOpenOptionsSetWarningHandlerExtR(options, &quietHandler, nullptr);
    TIFF* tif = TIFFClientOpenExt("memory", mode, &file, &memRead, &memWrite, &memSeek, &memClose,
                                  &memSize, &memMap, &memUnmap, options);
    TIFFOpenOptionsFree(options);
    return tif;
}

// Closes the handle on every way out of a function. Declare it after the MemoryFile, so that it is
// destroyed first: closing can still call back into the file.
struct TiffCloser
{
    TIFF* tif;
    ~TiffCloser()
    {
        if (tif)
            TIFFClose(tif);
    }
};

// Converts a resolution tag to pixels per metre. A missing, non-finite, non-positive or huge
// value, or a unit that is neither inch nor centimetre, gives the default. The upper limit of 1e6
// also keeps the result, about 39 million for inches, inside qint32.
qint32 resolutionFrom(TIFF* tif, ttag_t tag, int unit)
{
    float value = 0;
    if (!TIFFGetField(tif, tag, &value) || !std::isfinite(value) || value <= 0 || value > 1e6f)
        return CImage::DefaultResolution;
    // 300 per inch gives 11811.02, stored as 11811.
    if (unit == RESUNIT_INCH)
        return static_cast<qint32>(std::lround(value * MetresPerInchInverse));
    if (unit == RESUNIT_CENTIMETER)
        return static_cast<qint32>(std::lround(value * 100.0));
    return CImage::DefaultResolution;
}

// Copies the colour map into the DIB palette. TIFF entries are 16-bit, so 65535 becomes 255 by
// dropping the low byte; if no entry exceeds 255 the map is taken as holding 8-bit values, which
// that shift would turn black. The three arrays belong to libtiff and are not freed here.
bool readPalette(TIFF* tif, int bits, DibBuilder& b)
{
    uint16_t* red = nullptr;
    uint16_t* green = nullptr;
    uint16_t* blue = nullptr;
    if (!TIFFGetField(tif, TIFFTAG_COLORMAP, &red, &green, &blue) || !red || !green || !blue)
        return false;
    const int count = 1 << bits;
    bool eightBit = true;
    for (int i = 0; i < count; ++i)
        if (red[i] > 255 || green[i] > 255 || blue[i] > 255)
            eightBit = false;
    for (int i = 0; i < count; ++i) {
        if (eightBit)
            b.setPaletteColour(i, red[i], green[i], blue[i]);
        else
            b.setPaletteColour(i, red[i] >> 8, green[i] >> 8, blue[i] >> 8);
    }
    return true;
}

} // namespace

bool TiffCodec::decode(QByteArrayView data, DecodedImage& out)
{
    const auto* p = reinterpret_cast<const uchar*>(data.data());
    if (data.size() < 8)
        return false;
    // Only the classic signatures pass, "II*" and a zero byte or "MM", a zero byte and "*";
    // BigTIFF has another version number and is refused.
    const bool little = p[0] == 'I' && p[1] == 'I' && p[2] == '*' && p[3] == 0;
    const bool big = p[0] == 'M' && p[1] == 'M' && p[2] == 0 && p[3] == '*';
    if (!little && !big)
        return false;
    MemoryFile file;
    file.data = p;
    file.size = data.size();
    // The "m" in the mode turns memory mapping off.
    TiffCloser closer{openMemory(file, "rm")};
    TIFF* tif = closer.tif;
    if (!tif)
        return false;
    uint32_t width = 0, height = 0;
    uint16_t bps = 1, spp = 1, photometric = 0, resUnit = RESUNIT_INCH;
    if (!TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &width) || !TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &height))
        return false;
    // The defaulted getters supply the standard's value when a tag is absent. Photometric has no
    // such default, so a picture without it is refused.
    TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &bps);
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &spp);
    if (!TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &photometric))
        return false;
    TIFFGetFieldDefaulted(tif, TIFFTAG_RESOLUTIONUNIT, &resUnit);
    const int sampleBits = bps * spp;
    const bool palette = photometric == PHOTOMETRIC_PALETTE;
    const bool grey = photometric == PHOTOMETRIC_MINISWHITE || photometric == PHOTOMETRIC_MINISBLACK;
    const bool direct = sampleBits == 1 || sampleBits == 4 || sampleBits == 8;
    // What the picture object can hold: palette and grey images of 1, 4 or 8 bits keep their
    // depth; anything else (16-bit samples, alpha, CMYK, YCbCr) is brought through the library's
    // RGBA interface down to 8-bit grey or 24-bit colour.
    int bits = 24;
    if (grey)
        bits = direct ? sampleBits : 8;
    // The colour map holds one entry per value of a single sample: a palette picture with more
    // samples per pixel is left to the library, whatever its bits add up to.
    else if (palette && spp == 1 && direct && !TIFFIsTiled(tif))
        bits = sampleBits;
    const bool viaRgba = !(palette && bits != 24);
    // The second check covers the RGBA raster, which takes 4 bytes per pixel however small the
    // final depth is.
    if (!DibBuilder::sizeAllowed(width, height, bits) || !DibBuilder::sizeAllowed(width, height, 32))
        return false;
    const qint32 xRes = resolutionFrom(tif, TIFFTAG_XRESOLUTION, resUnit);
    const qint32 yRes = resolutionFrom(tif, TIFFTAG_YRESOLUTION, resUnit);
    const int colours = bits == 24 ? 0 : 1 << bits;
    DibBuilder b;
    if (!b.create(static_cast<int>(width), static_cast<int>(height), bits, colours, xRes, yRes))
        return false;

    if (!viaRgba) {
        if (!readPalette(tif, bits, b))
            return false;
        const tmsize_t lineSize = TIFFScanlineSize(tif);
        // The row must hold at least the packed pixels (10 pixels of 4 bits need 5 bytes), and a
        // line far larger than the DIB row is taken as a sign of inconsistent tags.
        if (lineSize < (static_cast<qint64>(width) * bits + 7) / 8 || lineSize > b.rowSize() * 8 + 64)
            return false;
        std::vector<uchar> line(static_cast<size_t>(lineSize));
        for (uint32_t y = 0; y < height; ++y) {
            if (TIFFReadScanline(tif, line.data(), y, 0) < 0)
                return false;
            memcpy(b.row(static_cast<int>(y)), line.data(),
                   static_cast<size_t>(qMin<qint64>(b.rowSize(), lineSize)));
        }
        out.pixelKind = CImage::kindForBitCount(bits);
    } else {
        char message[1024] = {};
        if (!TIFFRGBAImageOK(tif, message))
            return false;
        std::vector<uint32_t> raster(static_cast<size_t>(width) * height);
        // Top-left orientation makes raster row 0 the top row, matching b.row(). The final 1 makes
        // libtiff stop at the first error, so a partly decoded picture is not returned.
        if (!TIFFReadRGBAImageOriented(tif, width, height, raster.data(), ORIENTATION_TOPLEFT, 1))
            return false;
        const bool minIsWhite = photometric == PHOTOMETRIC_MINISWHITE;
        if (bits != 24) {
            // Spreads the grey levels evenly from 0 to 255: the step is 255 for 1 bit, 17 for 4
            // bits and 1 for 8 bits. With min-is-white the ramp runs downwards, so index 0 is
            // white.
            const int step = 255 / (colours - 1);
            for (int i = 0; i < colours; ++i) {
                const int level = minIsWhite ? 255 - i * step : i * step;
                b.setPaletteColour(i, level, level, level);
            }
        }
        // Keeps the top bits of an 8-bit level: the shift is 0, 4 or 7 for 8, 4 or 1 bits. At 4
        // bits, index 3 was rendered as 51, and 51 >> 4 gives 3 again.
        const int shift = 8 - (bits == 24 ? 8 : bits);
        for (uint32_t y = 0; y < height; ++y) {
            uchar* r = b.row(static_cast<int>(y));
            const uint32_t* src = raster.data() + static_cast<size_t>(y) * width;
            for (uint32_t x = 0; x < width; ++x) {
                // The library hands back colours multiplied by their alpha: adding the rest of
                // white lays a transparent picture on white paper, as it is usually shown.
                const int white = 255 - static_cast<int>(TIFFGetA(src[x]));
                // DIB pixels are stored blue, green, red. A premultiplied red of 64 with alpha 128
                // becomes 64 + 127 = 191; the cap at 255 guards against colours larger than their
                // alpha allows.
                if (bits == 24) {
                    r[x * 3] = static_cast<uchar>(qMin(255, static_cast<int>(TIFFGetB(src[x])) + white));
                    r[x * 3 + 1] = static_cast<uchar>(qMin(255, static_cast<int>(TIFFGetG(src[x])) + white));
                    r[x * 3 + 2] = static_cast<uchar>(qMin(255, static_cast<int>(TIFFGetR(src[x])) + white));
                } else {
                    // Red stands for the grey level, since the three channels are equal in a grey
                    // picture. Min-is-white inverts it to match the descending palette.
                    const int level = qMin(255, static_cast<int>(TIFFGetR(src[x])) + white);
                    b.setIndex(r, static_cast<int>(x), (minIsWhite ? 255 - level : level) >> shift);
                }
            }
        }
        if (bits == 24)
            out.pixelKind = CImage::Rgb24;
        else
            out.pixelKind = bits == 8 ? CImage::Grey8 : (bits == 4 ? CImage::Grey4 : CImage::Mono);
    }
    out.dib = b.take();
    out.formatCode = CImage::Tiff;
    return true;
}

// Writes into a local array, so a failure at any step before the end leaves the output buffer
// untouched.
bool TiffCodec::encode(const CImage&, const DibView& dib, int option, ImageWriteBuffer& out)
{
    static const uint16_t compressions[] = {COMPRESSION_NONE, COMPRESSION_PACKBITS, COMPRESSION_LZW,
                                            COMPRESSION_JPEG, COMPRESSION_CCITTFAX3, COMPRESSION_CCITTFAX4};
    if (option < 0 || option > 5)
        return false;
    const uint16_t compression = compressions[option];
    // A libtiff build may lack some codecs, so this is asked before anything is opened.
    if (!TIFFIsCODECConfigured(compression))
        return false;
    const int bits = dib.bitCount();
    const int width = dib.width();
    const int height = dib.height();
    QByteArray bytes;
    MemoryFile file;
    file.sink = &bytes;
    {
        TiffCloser closer{openMemory(file, "w")};
        TIFF* tif = closer.tif;
        if (!tif)
            return false;
        bool greyLevels = false;
        uint16_t photometric = PHOTOMETRIC_RGB;
        // For two colours the photometric tag alone says which index is dark, so the bits are
        // written unchanged and no colour map is stored.
        if (bits == 1)
            photometric = qRed(dib.paletteColour(0)) == 0 ? PHOTOMETRIC_MINISBLACK : PHOTOMETRIC_MINISWHITE;
        else if (bits == 8 && dib.paletteIsGrey())
            photometric = PHOTOMETRIC_MINISBLACK, greyLevels = true;
        else if (bits != 24)
            photometric = PHOTOMETRIC_PALETTE;
        TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, static_cast<uint32_t>(width));
        TIFFSetField(tif, TIFFTAG_IMAGELENGTH, static_cast<uint32_t>(height));
        TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
        // Pixels per metre back to pixels per inch: 11811 * 0.0254 is about 300.
        TIFFSetField(tif, TIFFTAG_XRESOLUTION, static_cast<float>(dib.xResolution() * 0.0254));
        TIFFSetField(tif, TIFFTAG_YRESOLUTION, static_cast<float>(dib.yResolution() * 0.0254));
        TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
        TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, static_cast<uint16_t>(bits == 24 ? 3 : 1));
        TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, static_cast<uint16_t>(bits == 24 ? 8 : bits));
        TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, photometric);
        if (!TIFFSetField(tif, TIFFTAG_COMPRESSION, compression))
            return false;
        std::vector<uint16_t> map;
        if (photometric == PHOTOMETRIC_PALETTE) {
            const int count = 1 << bits;
            // One array holds all the reds, then the greens, then the blues: with 16 colours green
            // starts at 16 and blue at 32.
            map.resize(static_cast<size_t>(count) * 3);
            for (int i = 0; i < count; ++i) {
                const QRgb c = dib.paletteColour(i);
                map[static_cast<size_t>(i)] = static_cast<uint16_t>(qRed(c));
                map[static_cast<size_t>(count + i)] = static_cast<uint16_t>(qGreen(c));
                map[static_cast<size_t>(2 * count + i)] = static_cast<uint16_t>(qBlue(c));
            }
            TIFFSetField(tif, TIFFTAG_COLORMAP, map.data(), map.data() + count, map.data() + 2 * count);
        }
        // Asked for after the size, depth and compression are set, since libtiff works out the
        // default strip from them.
        TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(tif, 0));
        // Packed length without the DIB's row padding: 5 pixels of 24 bits take 15 bytes.
        const qsizetype lineSize = bits == 24 ? static_cast<qsizetype>(width) * 3 : (static_cast<qsizetype>(width) * bits + 7) / 8;
        std::vector<uchar> line(static_cast<size_t>(lineSize));
        for (int y = 0; y < height; ++y) {
            const uchar* r = dib.row(y);
            if (bits == 24) {
                for (int x = 0; x < width; ++x) {
                    // Swaps the DIB's blue, green, red into the red, green, blue order of TIFF.
                    line[static_cast<size_t>(x) * 3] = r[x * 3 + 2];
                    line[static_cast<size_t>(x) * 3 + 1] = r[x * 3 + 1];
                    line[static_cast<size_t>(x) * 3 + 2] = r[x * 3];
                }
            } else if (greyLevels) {
                // Writes the level behind each index, because a grey palette need not run in
                // ascending order.
                for (int x = 0; x < width; ++x)
                    line[static_cast<size_t>(x)] = static_cast<uchar>(qRed(dib.paletteColour(r[x])));
            } else {
                memcpy(line.data(), r, static_cast<size_t>(lineSize));
            }
            if (TIFFWriteScanline(tif, line.data(), static_cast<uint32_t>(y), 0) < 0)
                return false;
        }
        if (!TIFFWriteDirectory(tif))
            return false;
    }
    // The block above has ended and closed the handle, so libtiff has finished with the array
    // before it is passed on.
    if (bytes.isEmpty())
        return false;
    out.write(bytes);
    return out.ok();
}
