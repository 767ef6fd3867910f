/*
 * Reads and writes PNG through libpng, with callbacks that move bytes between libpng and memory.
 * decode and encode each build a state struct, then pass it through a small setjmp function to the
 * worker that does the conversion. A libpng error or a failing callback jumps back to that
 * function, which returns false, and the struct's destructor then releases everything. decodeBody
 * turns the PNG colour types into 1, 4, 8 or 24-bit DIBs; encodeBody picks a grey, palette or RGB
 * type from the DIB.
 */
#include "images/PngCodec.h"

#include "images/CImage.h"
#include "images/DecodedImage.h"
#include "images/DibBuilder.h"
#include "images/DibView.h"
#include "images/ImageWriteBuffer.h"

#include <png.h>

#include <csetjmp>
#include <cstring>
#include <vector>

// libpng reports errors by calling back; the callback jumps back to the setjmp of the
// function that called libpng, which then returns failure. Every object that must be freed
// lives in a state struct created before the setjmp.
namespace {

// Everything a read needs, owned by decode's frame. The source bytes are borrowed and must outlive
// the struct; the libpng structs, the DIB under construction and the row tables are owned. A jump
// out of decodeBody skips that function's own destructors, so new resources belong here and not in
// its locals.
struct ReadState
{
    const uchar* data = nullptr;
    size_t size = 0;
    size_t pos = 0;
    png_structp png = nullptr;
    png_infop info = nullptr;
    DibBuilder builder;
    std::vector<png_bytep> rows;
    std::vector<uchar> wide; // 2-bit pixels, one byte each, before they are packed into 4 bits

    // Also runs after a partial setup: info may still be null when its creation failed.
    ~ReadState() { png_destroy_read_struct(&png, info ? &info : nullptr, nullptr); }
};

// Counterpart of ReadState for writing. The output buffer is borrowed; the row and palette vectors
// are members so that an error jump cannot leak them.
struct WriteState
{
    ImageWriteBuffer* out = nullptr;
    png_structp png = nullptr;
    png_infop info = nullptr;
    std::vector<uchar> row;
    std::vector<png_color> palette;

    ~WriteState() { png_destroy_write_struct(&png, info ? &info : nullptr); }
};

// libpng requires that an error handler does not return. The message is dropped, and the value 1
// makes setjmp report the failure to decodeInto or encodeWith.
[[noreturn]] void onError(png_structp png, png_const_charp)
{
    png_longjmp(png, 1);
}

// Replaces libpng's default handler, which would print the warning to stderr.
void onWarning(png_structp, png_const_charp) {}

void readData(png_structp png, png_bytep dst, png_size_t length)
{
    auto* s = static_cast<ReadState*>(png_get_io_ptr(png));
    // pos never exceeds size, so the subtraction cannot wrap, whereas adding length to pos could.
    // A short read is an error because libpng expects the full length.
    if (length > s->size - s->pos)
        png_error(png, "end of data");
    memcpy(dst, s->data + s->pos, length);
    s->pos += length;
}

void writeData(png_structp png, png_bytep src, png_size_t length)
{
    auto* s = static_cast<WriteState*>(png_get_io_ptr(png));
    s->out->write(src, static_cast<qsizetype>(length));
    // Turns a failed buffer write into a libpng error, so encoding stops at once and encode
    // returns false.
    if (!s->out->ok())
        png_error(png, "write failed");
}

// Empty but needed: given no flush function, libpng may fall back to its stdio one, which would
// treat the state pointer as a FILE.
void flushData(png_structp) {}

// Runs with libpng's error jump already set: a libpng error leaves through onError.
bool decodeBody(ReadState& s, DecodedImage& out)
{
    png_structp png = s.png;
    png_infop info = s.info;
    // Must precede png_read_info, which applies the limits to the header, so that oversized
    // pictures end there as errors. It also bounds the sides before they are cast to int below.
    png_set_user_limits(png, DibBuilder::MaxSide, DibBuilder::MaxSide);
    png_set_read_fn(png, &s, &readData);
    png_read_info(png, info);
    png_uint_32 width = 0, height = 0;
    int depth = 0, colourType = 0, interlace = 0;
    png_get_IHDR(png, info, &width, &height, &depth, &colourType, &interlace, nullptr, nullptr);
    // 16-bit samples keep their high byte; 2-bit pixels are widened to the 4-bit kind, which
    // holds their four colours.
    if (depth == 16)
        png_set_strip_16(png);
    // libpng's packing gives each 2-bit pixel a byte of its own; they are gathered in wide and
    // packed into 4-bit indices after reading.
    const bool widen2 = depth == 2;
    if (widen2)
        png_set_packing(png);
    int bits = 0;
    bool grey = false;
    switch (colourType) {
    // Depths 1, 4 and 8 map straight to the DIB, and 16 becomes 8 after the strip above. Alpha
    // channels are dropped, not blended, and colour samples are swapped to the DIB's blue, green,
    // red order.
    case PNG_COLOR_TYPE_GRAY: bits = widen2 ? 4 : qMin(depth, 8); grey = true; break;
    case PNG_COLOR_TYPE_GRAY_ALPHA: bits = 8; grey = true; png_set_strip_alpha(png); break;
    case PNG_COLOR_TYPE_PALETTE: bits = widen2 ? 4 : depth; break;
    case PNG_COLOR_TYPE_RGB: bits = 24; png_set_bgr(png); break;
    case PNG_COLOR_TYPE_RGB_ALPHA: bits = 24; png_set_bgr(png); png_set_strip_alpha(png); break;
    default: return false;
    }
    if (bits != 1 && bits != 4 && bits != 8 && bits != 24)
        return false;
    if (interlace != PNG_INTERLACE_NONE)
        png_set_interlace_handling(png);
    // The transformations take effect on the row size only here, so all of them have to be
    // requested before this call.
    png_read_update_info(png, info);
    const int rowBits = widen2 ? 8 : bits;
    // libpng writes whole rows through bare pointers, so its row length must equal the one planned
    // here. Ten pixels take 2 bytes at 1 bit, but 10 bytes when 2-bit pixels are widened.
    if (png_get_rowbytes(png, info) != static_cast<size_t>((static_cast<qint64>(width) * rowBits + 7) / 8))
        return false;
    // A 2-bit grey image gets a four-level ramp, a 2-bit palette image at most four entries.
    const int colours = bits == 24 ? 0 : (widen2 ? 4 : 1 << bits);
    if (!s.builder.create(static_cast<int>(width), static_cast<int>(height), bits, colours, 0, 0))
        return false;
    if (grey) {
        // The division is exact for each possible count: the step is 255 for 2 colours, 85 for 4,
        // 17 for 16 and 1 for 256. Samples can thus serve as palette indices unchanged.
        const int step = 255 / (colours - 1);
        for (int i = 0; i < colours; ++i)
            s.builder.setPaletteColour(i, i * step, i * step, i * step);
    } else if (bits != 24) {
        png_colorp palette = nullptr;
        int count = 0;
        if (png_get_PLTE(png, info, &palette, &count) & PNG_INFO_PLTE) {
            // A PNG palette may be shorter than the bit depth allows, so both limits are needed.
            for (int i = 0; i < count && i < colours; ++i)
                s.builder.setPaletteColour(i, palette[i].red, palette[i].green, palette[i].blue);
        }
    }
    // png_read_image takes all row pointers at once because an interlaced picture visits its rows
    // in several passes.
    s.rows.resize(height);
    if (widen2) {
        s.wide.assign(static_cast<size_t>(width) * height, 0);
        for (png_uint_32 y = 0; y < height; ++y)
            s.rows[y] = s.wide.data() + static_cast<size_t>(y) * width;
        png_read_image(png, s.rows.data());
        for (png_uint_32 y = 0; y < height; ++y) {
            uchar* r = s.builder.row(static_cast<int>(y));
            for (png_uint_32 x = 0; x < width; ++x)
                s.builder.setIndex(r, static_cast<int>(x), s.rows[y][x] & 3);
        }
    } else {
        // The rows point into the DIB itself, so these pixels need no second copy.
        for (png_uint_32 y = 0; y < height; ++y)
            s.rows[y] = s.builder.row(static_cast<int>(y));
        png_read_image(png, s.rows.data());
    }

    png_uint_32 xRes = 0, yRes = 0;
    int unit = 0;
    // Both sides count pixels per metre, so the values pass unchanged. An unknown unit gives just
    // an aspect ratio and is ignored, as are values that do not fit the signed DIB field.
    if (png_get_pHYs(png, info, &xRes, &yRes, &unit) && unit == PNG_RESOLUTION_METER
        && xRes <= 0x7FFFFFFF && yRes <= 0x7FFFFFFF)
        s.builder.setResolution(static_cast<qint32>(xRes), static_cast<qint32>(yRes));

    png_bytep alpha = nullptr;
    int alphaCount = 0;
    png_color_16p colour = nullptr;
    out.transparency = 0;
    // A PNG can mark a grey level, an RGB colour or, through alpha values, palette entries as
    // transparent; the image keeps a single key with a flag. An RGB key has red in the low byte:
    // red 1, green 2, blue 3 gives 0x030201.
    if (png_get_tRNS(png, info, &alpha, &alphaCount, &colour)) {
        // The key of a 16-bit image is kept by its high byte, as its pixels are.
        const int keyShift = depth == 16 ? 8 : 0;
        if (grey && colour && colourType == PNG_COLOR_TYPE_GRAY) {
            out.transparency = CImage::TransparencyOn | static_cast<quint32>(colour->gray >> keyShift);
        } else if (bits == 24 && colour) {
            out.transparency = CImage::TransparencyOn | ((colour->red >> keyShift) & 0xFFu)
                | (((colour->green >> keyShift) & 0xFFu) << 8) | (((colour->blue >> keyShift) & 0xFFu) << 16);
        } else if (colourType == PNG_COLOR_TYPE_PALETTE && alpha) {
            // The first fully transparent entry becomes the key, so alphas 255, 128, 0, 0 give
            // index 2. Partly transparent entries do not count.
            for (int i = 0; i < alphaCount; ++i) {
                if (alpha[i] == 0) {
                    out.transparency = CImage::TransparencyOn | static_cast<quint32>(i);
                    break;
                }
            }
        }
    }
    out.dib = s.builder.take();
    out.formatCode = CImage::Png;
    if (grey)
        out.pixelKind = bits == 8 ? CImage::Grey8 : (bits == 4 ? CImage::Grey4 : CImage::Mono);
    else
        out.pixelKind = CImage::kindForBitCount(bits);
    return true;
}

// Chooses the PNG type from the bit count and palette, describes it in the info struct, then
// writes header, rows and end in the order libpng demands. Like decodeBody, it runs with the error
// jump set and keeps its buffers in the state struct.
bool encodeBody(WriteState& s, const CImage& image, const DibView& dib)
{
    png_structp png = s.png;
    png_infop info = s.info;
    png_set_write_fn(png, &s, &writeData, &flushData);
    png_set_compression_level(png, 9);
    const int bits = dib.bitCount();
    const int width = dib.width();
    const int height = dib.height();
    const bool transparent = image.isTransparent();
    const quint32 key = image.transparency() & ~CImage::TransparencyOn;
    bool greyLevels = false; // 8-bit palette written as its grey levels
    bool invert = false;
    if (bits == 1) {
        // In a 1-bit grey PNG sample 0 is black. When palette entry 0 is the light one, the bits
        // are inverted on writing, and the transparent key has to flip with them: key 0 becomes
        // sample 1.
        invert = qRed(dib.paletteColour(0)) != 0;
        png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 1,
                     PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                     PNG_FILTER_TYPE_DEFAULT);
        if (transparent) {
            png_color_16 c{};
            c.gray = static_cast<png_uint_16>(invert ? 1 - (key & 1) : (key & 1));
            png_set_tRNS(png, info, nullptr, 0, &c);
        }
    } else if (bits == 8 && dib.paletteIsGrey()) {
        greyLevels = true;
        png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                     PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                     PNG_FILTER_TYPE_DEFAULT);
        if (transparent) {
            png_color_16 c{};
            // The key is a palette index, but the file will hold grey levels, so it is translated
            // exactly as the pixels are below.
            c.gray = static_cast<png_uint_16>(qRed(dib.paletteColour(static_cast<int>(key & 0xFF))));
            png_set_tRNS(png, info, nullptr, 0, &c);
        }
    } else if (bits == 4 || bits == 8) {
        // Every index used must have a palette entry, even past the table the image declares.
        int entries = dib.colourCount();
        // A table of 10 colours with a pixel of index 12 is written with 13 entries.
        for (int y = 0; y < height; ++y) {
            const uchar* r = dib.row(y);
            for (int x = 0; x < width; ++x)
                entries = qMax(entries, dib.index(r, x) + 1);
        }
        s.palette.resize(static_cast<size_t>(entries));
        for (int i = 0; i < entries; ++i) {
            const QRgb c = dib.paletteColour(i);
            s.palette[static_cast<size_t>(i)] = png_color{static_cast<png_byte>(qRed(c)),
                                                          static_cast<png_byte>(qGreen(c)),
                                                          static_cast<png_byte>(qBlue(c))};
        }
        png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), bits,
                     PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                     PNG_FILTER_TYPE_DEFAULT);
        // libpng checks the palette length against the bit depth, so png_set_IHDR has to come
        // first.
        png_set_PLTE(png, info, s.palette.data(), entries);
    } else {
        png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                     PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                     PNG_FILTER_TYPE_DEFAULT);
        if (transparent) {
            png_color_16 c{};
            c.red = static_cast<png_uint_16>(key & 0xFF);
            c.green = static_cast<png_uint_16>((key >> 8) & 0xFF);
            c.blue = static_cast<png_uint_16>((key >> 16) & 0xFF);
            png_set_tRNS(png, info, nullptr, 0, &c);
        }
    }
    // Zero or negative means no usable resolution; a negative value cast to unsigned would turn
    // into a huge one.
    if (dib.xResolution() > 0 && dib.yResolution() > 0)
        png_set_pHYs(png, info, static_cast<png_uint_32>(dib.xResolution()),
                     static_cast<png_uint_32>(dib.yResolution()), PNG_RESOLUTION_METER);
    png_write_info(png, info);
    // These transformations concern the pixel rows and are set between the header and the first
    // row.
    if (invert)
        png_set_invert_mono(png);
    if (bits == 24)
        png_set_bgr(png);
    s.row.resize(static_cast<size_t>(dib.rowSize()));
    for (int y = 0; y < height; ++y) {
        const uchar* r = dib.row(y);
        if (greyLevels) {
            // Replaces each index by its grey level, so the palette need not be in rising order:
            // an index whose colour is 40, 40, 40 is written as 40.
            for (int x = 0; x < width; ++x)
                s.row[static_cast<size_t>(x)] = static_cast<uchar>(qRed(dib.paletteColour(r[x])));
        } else {
            memcpy(s.row.data(), r, static_cast<size_t>(dib.rowSize()));
        }
        png_write_row(png, s.row.data());
    }
    png_write_end(png, info);
    return true;
}

// The jump target lives in its own small frame so that no local of the worker is live across
// the jump.
bool decodeInto(ReadState& s, DecodedImage& out)
{
    // Returns zero on the direct call and nonzero when onError jumps back. This frame must still
    // be active then, so the worker is called from inside it.
    if (setjmp(png_jmpbuf(s.png)))
        return false;
    return decodeBody(s, out);
}

bool encodeWith(WriteState& s, const CImage& image, const DibView& dib)
{
    if (setjmp(png_jmpbuf(s.png)))
        return false;
    return encodeBody(s, image, dib);
}

} // namespace

bool PngCodec::decode(QByteArrayView data, DecodedImage& out)
{
    // Rejects other formats before any libpng struct is created.
    if (data.size() < 8 || png_sig_cmp(reinterpret_cast<png_const_bytep>(data.data()), 0, 8) != 0)
        return false;
    ReadState s;
    s.data = reinterpret_cast<const uchar*>(data.data());
    s.size = static_cast<size_t>(data.size());
    // The signature has been checked already, so reading starts behind it; png_set_sig_bytes below
    // tells libpng the same. The two must agree, or libpng would look for the first chunk in the
    // wrong place.
    s.pos = 8;
    s.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, &onError, &onWarning);
    if (!s.png)
        return false;
    s.info = png_create_info_struct(s.png);
    if (!s.info)
        return false;
    png_set_sig_bytes(s.png, 8);
    return decodeInto(s, out);
}

bool PngCodec::encode(const CImage& image, const DibView& dib, ImageWriteBuffer& out)
{
    WriteState s;
    s.out = &out;
    s.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, &onError, &onWarning);
    if (!s.png)
        return false;
    s.info = png_create_info_struct(s.png);
    if (!s.info)
        return false;
    return encodeWith(s, image, dib);
}
