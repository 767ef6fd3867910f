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
        if (x < width && line < height)
            b.setIndex(b.row(height - 1 - line), x, index);
        ++x;
    };
    while (i + 1 < n) {
        const int count = p[i];
        const int value = p[i + 1];
        i += 2;
        if (count > 0) {
            for (int k = 0; k < count; ++k)
                put(bits == 8 ? value : ((k & 1) ? (value & 0x0F) : (value >> 4)));
            continue;
        }
        switch (value) {
        case 0: // end of line
            x = 0;
            if (++line >= height)
                return true;
            break;
        case 1: // end of bitmap
            return true;
        case 2: // delta
            if (i + 1 >= n)
                return false;
            x += p[i];
            line += p[i + 1];
            i += 2;
            if (line > height)
                return true;
            break;
        default: { // absolute run of `value` pixels, padded to a word
            const qsizetype bytes = bits == 8 ? value : (value + 1) / 2;
            if (bytes > n - i)
                return false;
            for (int k = 0; k < value; ++k)
                put(bits == 8 ? p[i + k] : ((k & 1) ? (p[i + k / 2] & 0x0F) : (p[i + k / 2] >> 4)));
            i += bytes + (bytes & 1);
            break;
        }
        }
        if (x > 0xFFFF)
            x = 0xFFFF; // keeps a long run of deltas from overflowing
    }
    return true;
}

bool decodeWindows(const uchar* p, qsizetype n, DecodedImage& out)
{
    const uchar* h = p + 14;
    const qint32 width = qFromLittleEndian<qint32>(h + 4);
    const qint32 height = qFromLittleEndian<qint32>(h + 8);
    const quint16 bits = wordAt(h + 14);
    const quint32 compression = dwordAt(h + 16);
    const quint32 used = dwordAt(h + 32);
    if (wordAt(h + 12) != 1 || (bits != 1 && bits != 4 && bits != 8 && bits != 24))
        return false;
    if (width <= 0 || height == 0 || height == INT32_MIN)
        return false;
    const qint64 rows = height < 0 ? -static_cast<qint64>(height) : height;
    if (!DibBuilder::sizeAllowed(width, rows, bits) || (bits <= 8 && used > (1u << bits)))
        return false;
    const int colours = bits <= 8 ? (used == 0 ? 1 << bits : static_cast<int>(used)) : 0;
    const qint64 tableEnd = 14 + 40 + static_cast<qint64>(colours) * 4;
    if (tableEnd > n)
        return false;
    qint64 offset = dwordAt(p + 10);
    if (offset < tableEnd || offset >= n)
        offset = tableEnd;

    if (compression == 0) {
        const qint64 imageSize = DibBuilder::rowSize(width, bits) * rows;
        if (offset + imageSize > n)
            return false;
        QByteArray dib;
        dib.reserve(40 + colours * 4 + imageSize);
        dib.append(reinterpret_cast<const char*>(h), 40 + colours * 4);
        dib.append(reinterpret_cast<const char*>(p + offset), imageSize);
        if (bits == 24)
            qToLittleEndian<quint32>(0, dib.data() + 32); // no colour table for 24 bits
        out.dib = dib;
        out.formatCode = CImage::BmpWindows;
        return true;
    }
    if ((compression == 1 && bits == 8) || (compression == 2 && bits == 4)) {
        if (height < 0)
            return false;
        DibBuilder b;
        if (!b.create(width, height, bits, colours, qFromLittleEndian<qint32>(h + 24),
                      qFromLittleEndian<qint32>(h + 28)))
            return false;
        for (int i = 0; i < colours; ++i) {
            const uchar* e = h + 40 + i * 4;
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
    if (offset + b.rowSize() * height > n)
        return false;
    for (int i = 0; i < entries; ++i) {
        const uchar* e = p + 26 + i * 3;
        b.setPaletteColour(i, e[2], e[1], e[0]);
    }
    for (int y = 0; y < height; ++y)
        memcpy(b.row(height - 1 - y), p + offset + b.rowSize() * y, static_cast<size_t>(b.rowSize()));
    out.dib = b.take();
    out.formatCode = CImage::BmpOs2;
    return true;
}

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
void encodeRleRow(const std::vector<int>& px, int bits, ImageWriteBuffer& out)
{
    const int w = static_cast<int>(px.size());
    int i = 0;
    auto emitAbsolute = [&](int from, int count) {
        out.putByte(0);
        out.putByte(count);
        int bytes = 0;
        if (bits == 8) {
            for (int k = 0; k < count; ++k)
                out.putByte(px[from + k]);
            bytes = count;
        } else {
            for (int k = 0; k < count; k += 2) {
                const int hi = px[from + k];
                const int lo = k + 1 < count ? px[from + k + 1] : 0;
                out.putByte((hi << 4) | lo);
            }
            bytes = (count + 1) / 2;
        }
        if (bytes & 1)
            out.putByte(0);
    };
    while (i < w) {
        int run = 1;
        while (i + run < w && run < 254 && px[i + run] == px[i])
            ++run;
        if (run >= 2) {
            out.putByte(run);
            out.putByte(bits == 8 ? px[i] : (px[i] << 4) | px[i]);
            i += run;
            continue;
        }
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
            for (int k = 0; k < count; ++k) {
                out.putByte(1);
                out.putByte(bits == 8 ? px[i + k] : px[i + k] << 4);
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
    if (n <= 13 || p[0] != 'B' || p[1] != 'M' || n < 18)
        return false;
    const quint32 headerSize = dwordAt(p + 14);
    bool ok = false;
    if (headerSize == 40 && n >= 54)
        ok = decodeWindows(p, n, out);
    else if (headerSize == 12)
        ok = decodeOs2(p, n, out);
    DibView view;
    if (!ok || !view.parse(out.dib))
        return false;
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
        fileHeader(out, static_cast<quint32>(54 + tableSize + imageSize), static_cast<quint32>(54 + tableSize));
        if (dib.headerSize() == 40) {
            out.write(dib.data(), dib.bitmapSize());
        } else {
            out.putDword(40);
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
        for (int y = dib.height() - 1; y >= 0; --y)
            out.write(dib.row(y), dib.rowSize());
        return true;
    }
    if (format != CImage::BmpRle || (dib.bitCount() != 4 && dib.bitCount() != 8))
        return false;
    const quint32 offset = static_cast<quint32>(54 + colours * 4);
    fileHeader(out, static_cast<quint32>(offset + imageSize), offset);
    out.putDword(40);
    out.putDword(static_cast<quint32>(dib.width()));
    out.putDword(static_cast<quint32>(dib.height()));
    out.putWord(1);
    out.putWord(static_cast<quint32>(dib.bitCount()));
    out.putDword(dib.bitCount() == 8 ? 1 : 2);
    out.putDword(static_cast<quint32>(imageSize));
    out.putDword(static_cast<quint32>(dib.xResolution()));
    out.putDword(static_cast<quint32>(dib.yResolution()));
    out.putDword(static_cast<quint32>(colours));
    out.putDword(0);
    out.write(dib.data() + dib.headerSize(), colours * 4);
    std::vector<int> px(static_cast<size_t>(dib.width()));
    for (int y = dib.height() - 1; y >= 0; --y) {
        const uchar* r = dib.row(y);
        for (int x = 0; x < dib.width(); ++x)
            px[static_cast<size_t>(x)] = dib.index(r, x);
        encodeRleRow(px, dib.bitCount(), out);
        out.putByte(0);
        out.putByte(0);
    }
    out.putByte(0);
    out.putByte(1);
    return true;
}
