/*
 * Converts between BMP files and the packed bitmap (header, colour table, pixel rows) that the
 * picture object holds. Decoding chooses a reader by the size of the header after the 14-byte file
 * header: decodeWindows copies plain pixels, sends 16- and 32-bit ones through decodeMasked and
 * compressed ones through expandRle, while decodeOs2 handles the 12-byte header. Both check sizes
 * against the data before reading, and the result is parsed once more before it is accepted.
 * Encoding writes the plain, the OS/2 or the run-length form, the last with rows coded by
 * encodeRleRow.
 */
#include "images/BmpCodec.h"

#include "images/CImage.h"
#include "images/DecodedImage.h"
#include "images/DibBuilder.h"
#include "images/DibView.h"
#include "images/ImageWriteBuffer.h"

#include <QtEndian>

#include <vector>

namespace {

quint32 dwordAt(const uchar* p) { return qFromLittleEndian<quint32>(p); }
quint16 wordAt(const uchar* p) { return qFromLittleEndian<quint16>(p); }

// Expands RLE8 (bits 8) or RLE4 (bits 4) data into the builder's rows; pixels outside the
// image are dropped. The data may end without the end-of-bitmap escape.
bool expandRle(const uchar* p, qsizetype n, int bits, DibBuilder& b)
{
    const int width = b.width();
    const int height = b.height();
    int x = 0;
    int line = 0; // counted from the bottom, as stored
    qsizetype i = 0;
    auto put = [&](int index) {
        // x advances even for a dropped pixel, so a run that crosses the right edge does not wrap
        // into the next row.
        if (x < width && line < height)
            b.setIndex(b.row(height - 1 - line), x, index);
        ++x;
    };
    // Codes come in pairs of bytes; a single byte left at the end is ignored.
    while (i + 1 < n) {
        const int count = p[i];
        const int value = p[i + 1];
        i += 2;
        if (count > 0) {
            // RLE4 alternates the two halves of the value, high half first: count 5 with value
            // 0x1A paints 1, A, 1, A, 1.
            for (int k = 0; k < count; ++k)
                put(bits == 8 ? value : ((k & 1) ? (value & 0x0F) : (value >> 4)));
            continue;
        }
        switch (value) {
        case 0: // end of line
            x = 0;
            // The end of the top row finishes the image, whether or not an end-of-bitmap code
            // follows.
            if (++line >= height)
                return true;
            break;
        case 1: // end of bitmap
            return true;
        case 2: // delta
            if (i + 1 >= n)
                return false;
            // Both offsets are unsigned bytes, so the position moves only right and up; skipped
            // pixels are not written here.
            x += p[i];
            line += p[i + 1];
            i += 2;
            // Landing exactly on line == height is still accepted, and put drops whatever is drawn
            // there.
            if (line > height)
                return true;
            break;
        default: { // absolute run of `value` pixels, padded to a word
            // RLE4 packs two pixels into a byte: 5 pixels take 3 bytes and one of padding, so i
            // moves on by 4.
            const qsizetype bytes = bits == 8 ? value : (value + 1) / 2;
            if (bytes > n - i)
                return false;
            for (int k = 0; k < value; ++k)
                put(bits == 8 ? p[i + k] : ((k & 1) ? (p[i + k / 2] & 0x0F) : (p[i + k / 2] >> 4)));
            // The padding byte is not required at the very end of the data: i then passes n by one
            // and the loop stops.
            i += bytes + (bytes & 1);
            break;
        }
        }
        if (x > 0xFFFF)
            x = 0xFFFF; // keeps a long run of deltas from overflowing
    }
    return true;
}

// The colour masks of a 16- or 32-bit bitmap and how to turn a masked value into 8 bits.
struct Channel
{
    quint32 mask = 0;
    int shift = 0;
    quint32 max = 0;

    explicit Channel(quint32 m = 0) : mask(m)
    {
        if (mask == 0)
            return;
        // Ends because mask is not 0 here. For 0x7C00 the shift is 10 and max is 31.
        while (((mask >> shift) & 1u) == 0)
            ++shift;
        max = mask >> shift;
    }
    int level(quint32 value) const
    {
        // A channel without a mask has max 0; it reads as 0 and the division below is avoided.
        if (max == 0)
            return 0;
        // Scales to 0..255, and adding half of max rounds to nearest: level 16 of 31 gives (4080 +
        // 15) / 31 = 132.
        return static_cast<int>((((value & mask) >> shift) * 255u + max / 2) / max);
    }
};

// 16- and 32-bit bitmaps (plain or with colour masks) become 24-bit pictures; alpha is dropped
// as it is for every other format the picture object holds.
bool decodeMasked(const uchar* pixels, qint64 available, qint32 width, qint32 height, int bits,
                  const Channel (&rgb)[3], qint32 xRes, qint32 yRes, DecodedImage& out)
{
    const qint64 rows = height < 0 ? -static_cast<qint64>(height) : height;
    const qint64 rowSize = DibBuilder::rowSize(width, bits);
    // Checked for the whole image at once, so the loop below can read each row without further
    // tests.
    if (rowSize * rows > available)
        return false;
    DibBuilder b;
    if (!b.create(width, static_cast<int>(rows), 24, 0, xRes, yRes))
        return false;
    for (qint64 line = 0; line < rows; ++line) {
        const uchar* src = pixels + rowSize * line;
        // The builder's row 0 is the top one. A negative height means that the file stores the top
        // row first; otherwise its first row is the bottom one.
        uchar* r = b.row(static_cast<int>(height < 0 ? line : rows - 1 - line));
        for (qint32 x = 0; x < width; ++x) {
            const quint32 v = bits == 16 ? wordAt(src + x * 2) : dwordAt(src + x * 4);
            // A 24-bit pixel is stored blue, green, red, while rgb holds the masks in the order
            // red, green, blue.
            r[x * 3] = static_cast<uchar>(rgb[2].level(v));
            r[x * 3 + 1] = static_cast<uchar>(rgb[1].level(v));
            r[x * 3 + 2] = static_cast<uchar>(rgb[0].level(v));
        }
    }
    out.dib = b.take();
    out.formatCode = CImage::BmpWindows;
    return true;
}

// The 40-byte header and its longer successors (52, 56, 108 and 124 bytes: colour masks, colour
// space and profile), which most programs write today. Their first 40 bytes are the same.
bool decodeWindows(const uchar* p, qsizetype n, quint32 headerSize, DecodedImage& out)
{
    // The full header must be present before its fields are read; with the 40-byte header that
    // takes 54 bytes.
    if (14 + static_cast<qint64>(headerSize) > n)
        return false;
    const uchar* h = p + 14;
    const qint32 width = qFromLittleEndian<qint32>(h + 4);
    const qint32 height = qFromLittleEndian<qint32>(h + 8);
    const quint16 bits = wordAt(h + 14);
    const quint32 compression = dwordAt(h + 16);
    const quint32 used = dwordAt(h + 32);
    const qint32 xRes = qFromLittleEndian<qint32>(h + 24);
    const qint32 yRes = qFromLittleEndian<qint32>(h + 28);
    // The first field is the plane count, which a BMP file always sets to 1.
    if (wordAt(h + 12) != 1 || (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32))
        return false;
    // INT32_MIN has no positive counterpart in 32 bits, so it cannot be turned into a row count of
    // that type.
    if (width <= 0 || height == 0 || height == INT32_MIN)
        return false;
    const qint64 rows = height < 0 ? -static_cast<qint64>(height) : height;
    // Limiting used to the colours the depth can address, 256 for 8 bits, also keeps the table
    // arithmetic below small.
    if (!DibBuilder::sizeAllowed(width, rows, bits) || (bits <= 8 && used > (1u << bits)))
        return false;

    if (bits == 16 || bits == 32) {
        // Masks: in the header from 52 bytes on, else right after the 40-byte header.
        quint32 masks[3] = {};
        qint64 tableStart = 14 + static_cast<qint64>(headerSize);
        // Compression 3 brings three masks (12 bytes) and 6 adds one for alpha (16 bytes). The
        // fourth is stepped over and never read.
        if (compression == 3 || compression == 6) {
            const uchar* m = h + 40;
            if (headerSize < 52) {
                if (tableStart + (compression == 6 ? 16 : 12) > n)
                    return false;
                m = p + tableStart;
                tableStart += compression == 6 ? 16 : 12;
            }
            masks[0] = dwordAt(m);
            masks[1] = dwordAt(m + 4);
            masks[2] = dwordAt(m + 8);
        } else if (compression == 0) {
            // Without masks the layout is fixed: five bits per colour in 16, or eight per colour
            // in the low 24 of 32.
            if (bits == 16) {
                masks[0] = 0x7C00;
                masks[1] = 0x03E0;
                masks[2] = 0x001F;
            } else {
                masks[0] = 0x00FF0000;
                masks[1] = 0x0000FF00;
                masks[2] = 0x000000FF;
            }
        } else {
            return false;
        }
        if (used > 256)
            return false;
        qint64 offset = dwordAt(p + 10);
        // An offset that points into the header or past the data is replaced by the place after
        // the masks and the optional colour table: 14 + 40 + 12 = 66 with a 40-byte header, three
        // masks and no table.
        if (offset < tableStart || offset >= n)
            offset = tableStart + static_cast<qint64>(used) * 4;
        if (offset >= n)
            return false;
        const Channel rgb[3] = {Channel(masks[0]), Channel(masks[1]), Channel(masks[2])};
        return decodeMasked(p + offset, n - offset, width, height, bits, rgb, xRes, yRes, out);
    }

    // A count of 0 means a full table, 16 entries for 4 bits. Bitmaps of 24 bits get none, so a
    // table announced there is not copied.
    const int colours = bits <= 8 ? (used == 0 ? 1 << bits : static_cast<int>(used)) : 0;
    const qint64 tableStart = 14 + static_cast<qint64>(headerSize);
    const qint64 tableEnd = tableStart + static_cast<qint64>(colours) * 4;
    if (tableEnd > n)
        return false;
    qint64 offset = dwordAt(p + 10);
    // Pixels cannot start before the table ends; such an offset, or one past the data, is taken as
    // directly after the table.
    if (offset < tableEnd || offset >= n)
        offset = tableEnd;

    if (compression == 0) {
        const qint64 imageSize = DibBuilder::rowSize(width, bits) * rows;
        if (offset + imageSize > n)
            return false;
        QByteArray dib;
        // The parts are joined without gaps: extra header bytes beyond 40 and any space between
        // table and pixels are left out. The sign of the height is copied too, so the rows can
        // keep the file's order.
        dib.reserve(40 + colours * 4 + imageSize);
        dib.append(reinterpret_cast<const char*>(h), 40);
        qToLittleEndian<quint32>(40, dib.data()); // what the picture object holds
        dib.append(reinterpret_cast<const char*>(p + tableStart), colours * 4);
        dib.append(reinterpret_cast<const char*>(p + offset), imageSize);
        if (bits == 24)
            qToLittleEndian<quint32>(0, dib.data() + 32); // no colour table for 24 bits
        out.dib = dib;
        out.formatCode = CImage::BmpWindows;
        return true;
    }
    if ((compression == 1 && bits == 8) || (compression == 2 && bits == 4)) {
        // Compressed rows are counted from the bottom by expandRle, so a top-down image cannot be
        // placed.
        if (height < 0)
            return false;
        DibBuilder b;
        if (!b.create(width, height, bits, colours, xRes, yRes))
            return false;
        for (int i = 0; i < colours; ++i) {
            // An entry is blue, green, red and an unused byte; the builder is given red first.
            const uchar* e = p + tableStart + i * 4;
            b.setPaletteColour(i, e[2], e[1], e[0]);
        }
        if (!expandRle(p + offset, n - offset, bits, b))
            return false;
        out.dib = b.take();
        out.formatCode = CImage::BmpRle;
        return true;
    }
    return false;
}

bool decodeOs2(const uchar* p, qsizetype n, DecodedImage& out)
{
    // 14 bytes of file header and 12 of core header, which cover all fields read below.
    if (n < 26)
        return false;
    const uchar* h = p + 14;
    const int width = wordAt(h + 4);
    const int height = wordAt(h + 6);
    const int bits = wordAt(h + 10);
    if (wordAt(h + 8) != 1 || (bits != 1 && bits != 4 && bits != 8 && bits != 24))
        return false;
    const int colours = bits <= 8 ? 1 << bits : 0;
    // The core header has no colour count: the table is full unless the pixel offset says
    // it is shorter.
    qint64 offset = dwordAt(p + 10);
    int entries = colours;
    // For 8 bits an offset of 74 leaves room for (74 - 26) / 3 = 16 entries instead of 256. An
    // offset outside this range keeps the full table.
    if (offset >= 26 && offset < 26 + static_cast<qint64>(colours) * 3)
        entries = static_cast<int>((offset - 26) / 3);
    const qint64 tableEnd = 26 + static_cast<qint64>(entries) * 3;
    if (tableEnd > n)
        return false;
    if (offset < tableEnd || offset >= n)
        offset = tableEnd;
    DibBuilder b;
    if (!b.create(width, height, bits, colours))
        return false;
    // Has to follow create, since the row size is asked from the builder.
    if (offset + b.rowSize() * height > n)
        return false;
    for (int i = 0; i < entries; ++i) {
        const uchar* e = p + 26 + i * 3;
        b.setPaletteColour(i, e[2], e[1], e[0]);
    }
    // The file starts with the bottom row. Depth and width are the same on both sides, so padded
    // rows are copied as they are.
    for (int y = 0; y < height; ++y)
        memcpy(b.row(height - 1 - y), p + offset + b.rowSize() * y, static_cast<size_t>(b.rowSize()));
    out.dib = b.take();
    out.formatCode = CImage::BmpOs2;
    return true;
}

// Writes the 14-byte file header. Both numbers count from the start of the file, so callers
// include these 14 bytes in them.
void fileHeader(ImageWriteBuffer& out, quint32 fileSize, quint32 offset)
{
    out.putByte('B');
    out.putByte('M');
    out.putDword(fileSize);
    out.putWord(0);
    out.putWord(0);
    out.putDword(offset);
}

// One row of palette indices coded as RLE8/RLE4 runs: encoded runs of equal pixels (at most
// 254) and absolute runs of 3 or more pixels, padded to a word.
void encodeRleRow(const std::vector<int>& px, int bits, QByteArray& out)
{
    const int w = static_cast<int>(px.size());
    int i = 0;
    auto put = [&out](int v) { out += static_cast<char>(v); };
    // The count must be 3 or more: after a zero byte the values 0, 1 and 2 are the end-of-line,
    // end-of-bitmap and delta codes.
    auto emitAbsolute = [&](int from, int count) {
        put(0);
        put(count);
        int bytes = 0;
        if (bits == 8) {
            for (int k = 0; k < count; ++k)
                put(px[from + k]);
            bytes = count;
        } else {
            // An odd last pixel fills the high half and leaves 0 in the low one: 1, 2, 3 become
            // 0x12, 0x30.
            for (int k = 0; k < count; k += 2) {
                const int hi = px[from + k];
                const int lo = k + 1 < count ? px[from + k + 1] : 0;
                put((hi << 4) | lo);
            }
            bytes = (count + 1) / 2;
        }
        // expandRle skips this byte after an odd number of data bytes; without it the next code
        // would be read one byte off.
        if (bytes & 1)
            put(0);
    };
    while (i < w) {
        int run = 1;
        // The count has to fit in a byte, so 300 equal pixels become runs of 254 and 46.
        while (i + run < w && run < 254 && px[i + run] == px[i])
            ++run;
        if (run >= 2) {
            put(run);
            put(bits == 8 ? px[i] : (px[i] << 4) | px[i]);
            i += run;
            continue;
        }
        // Collects unequal pixels up to the next equal pair, which the following pass codes as a
        // run: 1, 2, 3, 4, 4 gives the absolute run 1, 2, 3 and then a run of two. The pixel at i
        // differs from its neighbour or is the last, so count is at least 1 and the loop advances.
        int j = i;
        while (j < w && j - i < 254) {
            if (j + 1 < w && px[j] == px[j + 1])
                break;
            ++j;
        }
        const int count = j - i;
        if (count >= 3) {
            emitAbsolute(i, count);
        } else {
            // One or two pixels are too few for an absolute run and become runs of length 1. For 4
            // bits the colour sits in the high half, which a reader takes first.
            for (int k = 0; k < count; ++k) {
                put(1);
                put(bits == 8 ? px[i + k] : px[i + k] << 4);
            }
        }
        i = j;
    }
}

} // namespace

bool BmpCodec::decode(QByteArrayView data, DecodedImage& out)
{
    const auto* p = reinterpret_cast<const uchar*>(data.data());
    const qsizetype n = data.size();
    // The length test stands before the signature bytes are read, and 18 bytes are needed to read
    // the header size at offset 14.
    if (n <= 13 || p[0] != 'B' || p[1] != 'M' || n < 18)
        return false;
    const quint32 headerSize = dwordAt(p + 14);
    bool ok = false;
    if (headerSize == 40 || headerSize == 52 || headerSize == 56 || headerSize == 108 || headerSize == 124)
        ok = decodeWindows(p, n, headerSize, out);
    else if (headerSize == 12)
        ok = decodeOs2(p, n, out);
    DibView view;
    // Even after a successful decoder the view can refuse the bitmap, so out.dib may be filled
    // although false is returned.
    if (!ok || !view.parse(out.dib))
        return false;
    // Taken from the finished bitmap, not the file: a 16- or 32-bit source counts as 24 bits here.
    out.pixelKind = CImage::kindForBitCount(view.bitCount());
    return true;
}

bool BmpCodec::encode(const CImage&, const DibView& dib, int format, ImageWriteBuffer& out)
{
    const qsizetype imageSize = dib.rowSize() * dib.height();
    const int colours = dib.colourCount();
    if (format == CImage::BmpWindows) {
        // A longer header (a pasted version 4 or 5 bitmap) is written as the 40-byte one,
        // which is all that describes an uncompressed bitmap and all that readers accept.
        const qsizetype tableSize = colours * 4;
        // 54 is the 14-byte file header plus the 40-byte bitmap header, after which the colour
        // table starts.
        fileHeader(out, static_cast<quint32>(54 + tableSize + imageSize), static_cast<quint32>(54 + tableSize));
        if (dib.headerSize() == 40) {
            out.write(dib.data(), dib.bitmapSize());
        } else {
            out.putDword(40);
            // The size field has just been written as 40, so the copy starts after it with the
            // other 36 bytes. Table and pixels follow from their own positions, since the longer
            // header moves them.
            out.write(dib.data() + 4, 36);
            out.write(dib.data() + dib.headerSize(), tableSize);
            out.write(dib.data() + dib.pixelOffset(), imageSize);
        }
        return true;
    }
    if (format == CImage::BmpOs2) {
        if (dib.width() > 0xFFFF || dib.height() > 0xFFFF)
            return false;
        // The core header has no colour count, so the table is always written full.
        const int entries = dib.bitCount() <= 8 ? 1 << dib.bitCount() : 0;
        fileHeader(out, static_cast<quint32>(26 + entries * 3 + imageSize),
                   static_cast<quint32>(26 + entries * 3));
        out.putDword(12);
        out.putWord(static_cast<quint32>(dib.width()));
        out.putWord(static_cast<quint32>(dib.height()));
        out.putWord(1);
        out.putWord(static_cast<quint32>(dib.bitCount()));
        for (int i = 0; i < entries; ++i) {
            const QRgb c = dib.paletteColour(i);
            out.putByte(qBlue(c));
            out.putByte(qGreen(c));
            out.putByte(qRed(c));
        }
        // Rows are numbered from the top but stored from the bottom.
        for (int y = dib.height() - 1; y >= 0; --y)
            out.write(dib.row(y), dib.rowSize());
        return true;
    }
    if (format != CImage::BmpRle || (dib.bitCount() != 4 && dib.bitCount() != 8))
        return false;
    // The rows are coded first: the size fields hold the real sizes of the compressed data and
    // of the file, which other readers check.
    QByteArray pixels;
    std::vector<int> px(static_cast<size_t>(dib.width()));
    for (int y = dib.height() - 1; y >= 0; --y) {
        const uchar* r = dib.row(y);
        for (int x = 0; x < dib.width(); ++x)
            px[static_cast<size_t>(x)] = dib.index(r, x);
        encodeRleRow(px, dib.bitCount(), pixels);
        // Each row ends with an end-of-line code, the top one included, so a reader starts the
        // next row at x = 0.
        pixels += QByteArrayView("\0\0", 2);
    }
    // The end-of-bitmap code; expandRle has already stopped at the last end of line.
    pixels += QByteArrayView("\0\1", 2);
    // With 256 colours the pixels start at 54 + 1024 = 1078.
    const quint32 offset = static_cast<quint32>(54 + colours * 4);
    fileHeader(out, static_cast<quint32>(offset + pixels.size()), offset);
    out.putDword(40);
    out.putDword(static_cast<quint32>(dib.width()));
    out.putDword(static_cast<quint32>(dib.height()));
    out.putWord(1);
    out.putWord(static_cast<quint32>(dib.bitCount()));
    // 1 marks RLE8 and 2 marks RLE4, the same pairs of code and depth that decodeWindows accepts.
    out.putDword(dib.bitCount() == 8 ? 1 : 2);
    out.putDword(static_cast<quint32>(pixels.size()));
    out.putDword(static_cast<quint32>(dib.xResolution()));
    out.putDword(static_cast<quint32>(dib.yResolution()));
    out.putDword(static_cast<quint32>(colours));
    // The number of important colours; 0 means that all of them are.
    out.putDword(0);
    out.write(dib.data() + dib.headerSize(), colours * 4);
    out.write(pixels);
    return true;
}
