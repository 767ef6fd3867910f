/*
 * Reads and writes TGA pictures of 8 bits with a colour map and of 24 bits, raw or run-length
 * coded. decode checks the header and data size, loads the map, brings all pixels into one flat
 * buffer in file order, and then places them by the orientation bits of the descriptor. encode
 * writes header, map, rows from the bottom up and a footer, using writeRleRow when compression is
 * asked for. Pixels keep their blue, green, red order both ways, as file and DIB agree on it.
 */
#include "images/TgaCodec.h"

#include "images/CImage.h"
#include "images/DecodedImage.h"
#include "images/DibBuilder.h"
#include "images/DibView.h"
#include "images/ImageWriteBuffer.h"

#include <QtEndian>

#include <vector>

namespace {

quint16 wordAt(const uchar* p) { return qFromLittleEndian<quint16>(p); }

// Writes one row as RLE packets of at most 128 pixels: repeat packets for runs of two or more
// equal pixels, raw packets otherwise.
void writeRleRow(const uchar* row, int width, int size, ImageWriteBuffer& out)
{
    // Compares whole pixels of size bytes, so a 24-bit run needs all three channels equal.
    auto same = [&](int a, int b) { return memcmp(row + a * size, row + b * size, static_cast<size_t>(size)) == 0; };
    int i = 0;
    while (i < width) {
        int run = 1;
        while (i + run < width && run < 128 && same(i, i + run))
            ++run;
        if (run >= 2) {
            // The high bit marks a repeat packet and the low seven bits hold the count less one,
            // which is why 128 is the limit.
            out.putByte(0x80 | (run - 1));
            out.write(row + i * size, size);
            i += run;
            continue;
        }
        int j = i;
        // A raw packet stops just before the next pair of equal pixels, leaving it to a repeat
        // packet. The row A B B C becomes raw A, two times B, raw C.
        while (j < width && j - i < 128 && !(j + 1 < width && same(j, j + 1)))
            ++j;
        if (j == i)
            j = i + 1;
        out.putByte(j - i - 1);
        out.write(row + i * size, static_cast<qsizetype>(j - i) * size);
        i = j;
    }
}

} // namespace

bool TgaCodec::decode(QByteArrayView data, DecodedImage& out)
{
    const auto* p = reinterpret_cast<const uchar*>(data.data());
    const qsizetype n = data.size();
    if (n <= 17)
        return false;
    const int idLength = p[0];
    const int mapType = p[1];
    const int type = p[2];
    const int mapFirst = wordAt(p + 3);
    const int mapLength = wordAt(p + 5);
    const int mapEntrySize = p[7];
    const int width = wordAt(p + 12);
    const int height = wordAt(p + 14);
    const int depth = p[16];
    const int descriptor = p[17];
    // An entry size of 0 is accepted for files without a map; a present map must have 24-bit
    // entries.
    if (mapType > 1 || width == 0 || height == 0 || (mapEntrySize != 0 && mapEntrySize != 24))
        return false;
    const bool mapped = type == 1 || type == 9;
    if (!((mapped && depth == 8) || ((type == 2 || type == 10) && depth == 24)))
        return false;
    // The coded types are the raw ones plus 8, so among the types let through above these are 9
    // and 10.
    const bool rle = type >= 9;
    const int bits = depth;
    const int size = depth / 8;
    qsizetype pos = 18 + idLength;
    const uchar* map = nullptr;
    // A 24-bit picture may carry a map as well; it is stepped over here and its colours are not
    // used.
    if (mapType == 1) {
        if (mapEntrySize != 24)
            return false;
        if (pos + static_cast<qint64>(mapLength) * 3 > n)
            return false;
        map = p + pos;
        pos += mapLength * 3;
    }
    const qint64 pixelCount = static_cast<qint64>(width) * height;
    // Raw data must be all there; an RLE packet of 1 + size bytes gives at most 128 pixels.
    if (!DibBuilder::sizeAllowed(width, height, bits)
        || (!rle && pos + pixelCount * size > n) || (rle && pixelCount > (n - pos) * 128))
        return false;

    DibBuilder b;
    if (!b.create(width, height, bits, mapped ? 256 : 0))
        return false;
    if (mapped) {
        if (map) {
            // The map may start at a later index: with mapFirst 16 its first entry colours index
            // 16. Entries beyond 255 are dropped, and the bytes are stored blue first.
            for (int i = 0; i < mapLength; ++i)
                if (mapFirst + i < 256)
                    b.setPaletteColour(mapFirst + i, map[i * 3 + 2], map[i * 3 + 1], map[i * 3]);
        } else {
            // Without a map the indices are taken as grey levels.
            for (int i = 0; i < 256; ++i)
                b.setPaletteColour(i, i, i, i);
        }
    }
    // Packets are expanded into one buffer for the whole picture, because a packet may run across
    // the end of a row.
    std::vector<uchar> pixels(static_cast<size_t>(pixelCount * size));
    if (!rle) {
        memcpy(pixels.data(), p + pos, pixels.size());
    } else {
        size_t k = 0;
        while (k < pixels.size()) {
            if (pos >= n)
                return false;
            const int header = p[pos++];
            // The count is stored less one, so a header of 0x82 repeats one pixel 3 times and 0x02
            // is followed by 3 separate pixels.
            const int count = (header & 0x7F) + 1;
            const size_t bytes = static_cast<size_t>(count * size);
            if (bytes > pixels.size() - k)
                return false; // a packet running past the image
            if (header & 0x80) {
                if (pos + size > n)
                    return false;
                for (int c = 0; c < count; ++c)
                    memcpy(pixels.data() + k + static_cast<size_t>(c * size), p + pos, static_cast<size_t>(size));
                pos += size;
            } else {
                if (pos + static_cast<qsizetype>(bytes) > n)
                    return false;
                memcpy(pixels.data() + k, p + pos, bytes);
                pos += static_cast<qsizetype>(bytes);
            }
            k += bytes;
        }
    }
    const bool rightToLeft = descriptor & 0x10;
    const bool topToBottom = descriptor & 0x20;
    for (int line = 0; line < height; ++line) {
        // File order starts with the bottom line unless the descriptor says otherwise, while row 0
        // of the DIB is the top one.
        const int y = topToBottom ? line : height - 1 - line;
        uchar* r = b.row(y);
        const uchar* src = pixels.data() + static_cast<size_t>(line) * static_cast<size_t>(width * size);
        if (!rightToLeft) {
            memcpy(r, src, static_cast<size_t>(width * size));
        } else {
            // Mirrors whole pixels, not bytes, so the channel order survives: in a row of 3, pixel
            // 0 goes to column 2.
            for (int x = 0; x < width; ++x)
                memcpy(r + (width - 1 - x) * size, src + x * size, static_cast<size_t>(size));
        }
    }
    out.dib = b.take();
    out.formatCode = CImage::Tga;
    out.pixelKind = CImage::kindForBitCount(bits);
    return true;
}

bool TgaCodec::encode(const CImage&, const DibView& dib, int option, ImageWriteBuffer& out)
{
    const int bits = dib.bitCount();
    if ((bits != 8 && bits != 24) || dib.width() > 0xFFFF || dib.height() > 0xFFFF)
        return false;
    const bool mapped = bits == 8;
    const bool rle = option == 1;
    uchar header[18] = {};
    header[1] = mapped ? 1 : 0;
    // Gives 1 or 2 for raw and 9 or 10 for coded data, the four types decode accepts.
    header[2] = static_cast<uchar>((mapped ? 1 : 2) + (rle ? 8 : 0));
    if (mapped) {
        qToLittleEndian<quint16>(static_cast<quint16>(dib.colourCount()), header + 5);
        header[7] = 24;
    }
    qToLittleEndian<quint16>(static_cast<quint16>(dib.width()), header + 12);
    qToLittleEndian<quint16>(static_cast<quint16>(dib.height()), header + 14);
    // The descriptor byte after this one stays zero, which declares rows from bottom to top and
    // left to right; the row loop below has to match it.
    header[16] = static_cast<uchar>(bits);
    out.write(header, 18);
    for (int i = 0; mapped && i < dib.colourCount(); ++i)
        out.write(dib.data() + dib.headerSize() + i * 4, 3);
    const int size = bits / 8;
    // Each row is coded by itself, so no packet crosses a row end, and the DIB's row padding is
    // left out.
    for (int y = dib.height() - 1; y >= 0; --y) {
        if (rle)
            writeRleRow(dib.row(y), dib.width(), size, out);
        else
            out.write(dib.row(y), static_cast<qsizetype>(dib.width()) * size);
    }
    // The version 2 footer (no extension or developer area): readers such as Qt's take a file
    // as TGA only when it is there.
    static const char Footer[26] = {0, 0, 0, 0, 0, 0, 0, 0, 'T', 'R', 'U', 'E', 'V', 'I', 'S', 'I', 'O',
                                    'N', '-', 'X', 'F', 'I', 'L', 'E', '.', 0};
    out.write(Footer, sizeof Footer);
    return true;
}
