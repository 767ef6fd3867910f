/*
 * Reads and writes JPEG through libjpeg, with bitmap rows as the other end. Each direction has
 * three layers: the public method owns the state object, the guarded function sets the jump target
 * and creates the library object, and the body does the work. A library error jumps from the body
 * back to the guarded function, which returns false, and the state's destructor then releases
 * everything. For that reason, whatever needs cleaning up belongs in ReadState or WriteState and
 * not in a local of the body.
 */
#include "images/JpegCodec.h"

#include "images/CImage.h"
#include "images/DecodedImage.h"
#include "images/DibBuilder.h"
#include "images/DibView.h"
#include "images/ImageWriteBuffer.h"

#include <QtEndian>

#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

#include <jpeglib.h>

// libjpeg calls error_exit on any error; ours jumps back to the setjmp of the caller, which
// returns failure instead of letting the library end the process.
namespace {

// Dots per inch times this gives dots per metre: 72 becomes 2835 after rounding.
constexpr double MetresPerInchInverse = 39.37007874015748;

// `pub` must stay the first member: the library keeps only a pointer to it, and onError() casts
// that pointer back to the whole struct.
struct ErrorManager
{
    jpeg_error_mgr pub{};
    std::jmp_buf jump{};
};

// The library does not expect error_exit to return, so this leaves by longjmp. The jump target
// must have been set by a function that is still running.
[[noreturn]] void onError(j_common_ptr cinfo)
{
    auto* e = reinterpret_cast<ErrorManager*>(cinfo->err);
    std::longjmp(e->jump, 1);
}

// Drops the library's messages, which would otherwise go to stderr.
void onMessage(j_common_ptr) {}

// Called by the library as it works through the data: a progressive picture that has gone past
// the scan limit is refused there, before the next pass over its blocks.
void onProgress(j_common_ptr cinfo)
{
    // The pointer type is shared by both directions, and the cast below is valid only for a
    // decompressor.
    if (!cinfo->is_decompressor)
        return;
    const auto* d = reinterpret_cast<j_decompress_ptr>(cinfo);
    if (d->progressive_mode && d->input_scan_number > JpegCodec::MaxScans)
        cinfo->err->error_exit(cinfo);
}

// Lives in decode()'s frame, outside the reach of the jump, so its members are destroyed normally
// after an error as well.
struct ReadState
{
    ErrorManager error;
    jpeg_decompress_struct cinfo{};
    jpeg_progress_mgr progress{};
    // Set once jpeg_create_decompress() has returned, so the destructor does not destroy an object
    // whose creation failed.
    bool created = false;
    DibBuilder builder;
    std::vector<uchar> line;

    ~ReadState()
    {
        if (created)
            jpeg_destroy_decompress(&cinfo);
    }
};

constexpr size_t OutputChunk = 4096;

// Hands the compressor's output to the ImageWriteBuffer in 4096-byte pieces. As with ErrorManager,
// `pub` has to come first for the casts from cinfo->dest.
struct Destination
{
    jpeg_destination_mgr pub{};
    ImageWriteBuffer* out = nullptr;
    JOCTET buffer[OutputChunk];
};

void initDestination(j_compress_ptr cinfo)
{
    auto* d = reinterpret_cast<Destination*>(cinfo->dest);
    d->pub.next_output_byte = d->buffer;
    d->pub.free_in_buffer = OutputChunk;
}

// The library calls this when the buffer is full and expects all of it to be taken, whatever
// free_in_buffer says. Device failures are not reported here; encodeBody() asks ok() at the end.
boolean emptyOutput(j_compress_ptr cinfo)
{
    auto* d = reinterpret_cast<Destination*>(cinfo->dest);
    d->out->write(d->buffer, OutputChunk);
    d->pub.next_output_byte = d->buffer;
    d->pub.free_in_buffer = OutputChunk;
    return TRUE;
}

// Writes only the filled part: with 4000 bytes free, 96 go out. The ImageWriteBuffer itself is not
// flushed.
void termDestination(j_compress_ptr cinfo)
{
    auto* d = reinterpret_cast<Destination*>(cinfo->dest);
    d->out->write(d->buffer, static_cast<qsizetype>(OutputChunk - d->pub.free_in_buffer));
}

struct WriteState
{
    ErrorManager error;
    jpeg_compress_struct cinfo{};
    bool created = false;
    Destination dest;
    std::vector<uchar> line;

    ~WriteState()
    {
        if (created)
            jpeg_destroy_compress(&cinfo);
    }
};

// Decodes row by row into the builder and touches `out` only after the library has finished, so a
// failure or a jump leaves it unchanged.
bool decodeBody(ReadState& s, QByteArrayView data, DecodedImage& out)
{
    j_decompress_ptr cinfo = &s.cinfo;
    jpeg_mem_src(cinfo, reinterpret_cast<const unsigned char*>(data.data()),
                 static_cast<unsigned long>(data.size()));
    if (jpeg_read_header(cinfo, TRUE) != JPEG_HEADER_OK)
        return false;
    int bits = 0;
    // Print shops and Photoshop write CMYK (or YCCK, which the library turns into CMYK).
    const bool cmyk = cinfo->num_components == 4;
    // The output colour space has to be chosen between reading the header and starting
    // decompression.
    if (cinfo->num_components == 1) {
        cinfo->out_color_space = JCS_GRAYSCALE;
        bits = 8;
    } else if (cinfo->num_components == 3) {
        // Blue, green, red is the byte order of 24-bit bitmap rows, so these scanlines can be
        // decoded straight into the builder.
        cinfo->out_color_space = JCS_EXT_BGR;
        bits = 24;
    } else if (cmyk) {
        cinfo->out_color_space = JCS_CMYK;
        bits = 24;
    } else {
        return false;
    }
    const int width = static_cast<int>(cinfo->image_width);
    const int height = static_cast<int>(cinfo->image_height);
    if (!DibBuilder::sizeAllowed(cinfo->image_width, cinfo->image_height, bits))
        return false;
    qint32 xRes = 0, yRes = 0;
    // Unit 1 is dots per inch and unit 2 dots per centimetre. Any other value gives just an aspect
    // ratio, so the resolution stays 0.
    if (cinfo->density_unit == 1) {
        xRes = static_cast<qint32>(std::lround(cinfo->X_density * MetresPerInchInverse));
        yRes = static_cast<qint32>(std::lround(cinfo->Y_density * MetresPerInchInverse));
    } else if (cinfo->density_unit == 2) {
        xRes = cinfo->X_density * 100;
        yRes = cinfo->Y_density * 100;
    }
    if (!s.builder.create(width, height, bits, bits == 8 ? 256 : 0, xRes, yRes))
        return false;
    for (int i = 0; bits == 8 && i < 256; ++i)
        s.builder.setPaletteColour(i, i, i, i);
    jpeg_start_decompress(cinfo);
    // Rows are written directly into memory sized from the header, so the library's final
    // dimensions and bytes per pixel must agree with it.
    if (static_cast<int>(cinfo->output_width) != width || static_cast<int>(cinfo->output_height) != height
        || cinfo->output_components != (cmyk ? 4 : bits / 8))
        return false;
    if (cmyk)
        s.line.resize(static_cast<size_t>(width) * 4);
    // Adobe's files store the inks inverted (0 is full ink); others store them plainly.
    const bool inverted = cinfo->saw_Adobe_marker;
    while (cinfo->output_scanline < cinfo->output_height) {
        uchar* target = s.builder.row(static_cast<int>(cinfo->output_scanline));
        JSAMPROW row = cmyk ? s.line.data() : target;
        if (jpeg_read_scanlines(cinfo, &row, 1) != 1)
            return false;
        for (int x = 0; cmyk && x < width; ++x) {
            const uchar* ink = s.line.data() + static_cast<size_t>(x) * 4;
            int c = ink[0], m = ink[1], y = ink[2], k = ink[3];
            // Brings plain files to the inverted form, where 255 means no ink, so that one formula
            // serves both.
            if (!inverted) {
                c = 255 - c;
                m = 255 - m;
                y = 255 - y;
                k = 255 - k;
            }
            // Each colour is its inverted ink scaled by inverted black: c = 255 with k = 128 gives
            // red 128, and full cyan (c = 0) gives red 0.
            target[x * 3] = static_cast<uchar>(y * k / 255);
            target[x * 3 + 1] = static_cast<uchar>(m * k / 255);
            target[x * 3 + 2] = static_cast<uchar>(c * k / 255);
        }
    }
    jpeg_finish_decompress(cinfo);
    out.dib = s.builder.take();
    out.formatCode = CImage::Jpeg;
    out.pixelKind = bits == 8 ? CImage::Grey8 : CImage::Rgb24;
    return true;
}

bool decodeGuarded(ReadState& s, QByteArrayView data, DecodedImage& out)
{
    // The jump target is valid only while this function runs, so all library calls that can fail
    // are made from here or below.
    if (setjmp(s.error.jump))
        return false;
    jpeg_create_decompress(&s.cinfo);
    s.created = true;
    // Creation clears the struct apart from the error manager and client data, so the progress
    // hook must be installed afterwards.
    s.progress.progress_monitor = &onProgress;
    s.cinfo.progress = &s.progress;
    return decodeBody(s, data, out);
}

bool encodeBody(WriteState& s, const DibView& dib, int quality)
{
    j_compress_ptr cinfo = &s.cinfo;
    const bool grey = dib.bitCount() == 8;
    s.dest.pub.init_destination = &initDestination;
    s.dest.pub.empty_output_buffer = &emptyOutput;
    s.dest.pub.term_destination = &termDestination;
    cinfo->dest = &s.dest.pub;
    cinfo->image_width = static_cast<JDIMENSION>(dib.width());
    cinfo->image_height = static_cast<JDIMENSION>(dib.height());
    cinfo->input_components = grey ? 1 : 3;
    // jpeg_set_defaults() derives its settings from the input colour space, so this comes first;
    // it also resets the density fields, so those are set after it.
    cinfo->in_color_space = grey ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(cinfo);
    jpeg_set_quality(cinfo, quality, TRUE);
    cinfo->write_JFIF_header = TRUE;
    cinfo->density_unit = 1;
    cinfo->X_density = DibBuilder::dotsPerInch(dib.xResolution());
    cinfo->Y_density = DibBuilder::dotsPerInch(dib.yResolution());
    jpeg_start_compress(cinfo, TRUE);
    s.line.resize(static_cast<size_t>(dib.width()) * (grey ? 1 : 3));
    for (int y = 0; y < dib.height(); ++y) {
        const uchar* r = dib.row(y);
        if (grey) {
            // Pixels are palette indices, not brightness: with a reversed grey table, index 0 has
            // to be written as 255.
            for (int x = 0; x < dib.width(); ++x)
                s.line[static_cast<size_t>(x)] = static_cast<uchar>(qRed(dib.paletteColour(r[x])));
        } else {
            for (int x = 0; x < dib.width(); ++x) {
                // Swaps the bitmap's blue, green, red into the order announced by JCS_RGB.
                s.line[static_cast<size_t>(x) * 3] = r[x * 3 + 2];
                s.line[static_cast<size_t>(x) * 3 + 1] = r[x * 3 + 1];
                s.line[static_cast<size_t>(x) * 3 + 2] = r[x * 3];
            }
        }
        JSAMPROW row = s.line.data();
        jpeg_write_scanlines(cinfo, &row, 1);
    }
    jpeg_finish_compress(cinfo);
    // Covers device writes made so far; the last bytes may still be waiting in the buffer.
    return s.dest.out->ok();
}

bool encodeGuarded(WriteState& s, const DibView& dib, int quality)
{
    if (setjmp(s.error.jump))
        return false;
    jpeg_create_compress(&s.cinfo);
    s.created = true;
    return encodeBody(s, dib, quality);
}

} // namespace

bool JpegCodec::decode(QByteArrayView data, DecodedImage& out)
{
    const auto* p = reinterpret_cast<const uchar*>(data.data());
    // Expects the start-of-image marker and then an application marker, 0xE0 to 0xEF. Its two
    // length bytes follow, which puts the tag at offset 6.
    if (data.size() <= 10 || p[0] != 0xFF || p[1] != 0xD8 || p[2] != 0xFF || p[3] < 0xE0 || p[3] > 0xEF)
        return false;
    // Adobe's marker first is how CMYK files begin (JFIF cannot describe them).
    const QByteArrayView tag = data.sliced(6, 4);
    if (tag.compare("JFIF", Qt::CaseInsensitive) != 0 && tag.compare("EXIF", Qt::CaseInsensitive) != 0
        && tag.compare("Adob", Qt::CaseSensitive) != 0)
        return false;
    ReadState s;
    // The error manager must be in place before creation, since creating the object can already
    // report an error.
    s.cinfo.err = jpeg_std_error(&s.error.pub);
    s.error.pub.error_exit = &onError;
    s.error.pub.output_message = &onMessage;
    return decodeGuarded(s, data, out);
}

bool JpegCodec::encode(const CImage&, const DibView& dib, int quality, ImageWriteBuffer& out)
{
    // 8-bit bitmaps qualify only with a grey table, as they are written with a single component;
    // 1-bit and 4-bit ones are refused.
    if (dib.bitCount() != 24 && !(dib.bitCount() == 8 && dib.paletteIsGrey()))
        return false;
    if (dib.width() > JPEG_MAX_DIMENSION || dib.height() > JPEG_MAX_DIMENSION)
        return false;
    WriteState s;
    s.dest.out = &out;
    s.cinfo.err = jpeg_std_error(&s.error.pub);
    s.error.pub.error_exit = &onError;
    s.error.pub.output_message = &onMessage;
    return encodeGuarded(s, dib, quality);
}
