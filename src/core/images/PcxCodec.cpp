/*
 * Converts between PCX bytes in memory and a DIB. decode checks the 128-byte header against the
 * data length, expands one run-length coded line at a time into a scratch buffer, rearranges its
 * planes into a DIB row and fills the palette last, because the 256-colour table sits behind the
 * pixels. encode goes the other way: header, then each row split into planes that writePlane
 * compresses, then the trailing palette for 8-bit images. Both rely on the blue, green, red byte
 * order of 24-bit DIB rows.
 */
#include "images/PcxCodec.h"

#include "images/CImage.h"
#include "images/DecodedImage.h"
#include "images/DibBuilder.h"
#include "images/DibView.h"
#include "images/ImageWriteBuffer.h"

#include <QtEndian>

#include <cmath>
#include <vector>

namespace {

// Inches in a metre: the header holds dots per inch and the DIB dots per metre, so 300 dpi becomes
// 11811.
constexpr double MetresPerInchInverse = 39.37007874015748;

quint16 wordAt(const uchar* p) { return qFromLittleEndian<quint16>(p); }

// Codes one plane of one line. A byte of 192 or more announces a run of that value minus 192, so a
// literal that large must itself be written as a run of one. The bytes 5, 5, 5, 200 come out as
// 195, 5, 193, 200.
void writePlane(const uchar* bytes, int count, ImageWriteBuffer& out)
{
    int i = 0;
    while (i < count) {
        int run = 1;
        // 63 is the longest run the count byte can carry, since 192 + 63 = 255; longer runs are
        // split.
        while (i + run < count && run < 63 && bytes[i + run] == bytes[i])
            ++run;
        if (run >= 2) {
            out.putByte(192 + run);
            out.putByte(bytes[i]);
        } else if (bytes[i] >= 192) {
            out.putByte(193);
            out.putByte(bytes[i]);
        } else {
            out.putByte(bytes[i]);
        }
        i += run;
    }
}

} // namespace

bool PcxCodec::decode(QByteArrayView data, DecodedImage& out)
{
    const auto* p = reinterpret_cast<const uchar*>(data.data());
    const qsizetype n = data.size();
    // The length test comes first, so the header bytes read below exist and the pixel data can
    // start at offset 128.
    if (n <= 127 || (p[0] != 10 && p[0] != 12) || p[2] != 1)
        return false;
    const int bpp = p[3];
    const int xmin = wordAt(p + 4), ymin = wordAt(p + 6), xmax = wordAt(p + 8), ymax = wordAt(p + 10);
    if (xmax < xmin || ymax < ymin)
        return false;
    const int planes = p[65];
    const int bytesPerLine = wordAt(p + 66);
    const int paletteInfo = wordAt(p + 68);
    // The corners are inclusive, so xmin 0 and xmax 639 give a width of 640.
    const int width = xmax - xmin + 1;
    const int height = ymax - ymin + 1;
    int bits = 0;
    if (bpp == 1 && planes == 1)
        bits = 1;
    else if ((bpp == 1 && planes == 4) || (bpp == 4 && planes == 1))
        bits = 4;
    else if (bpp == 8 && planes == 1)
        bits = 8;
    else if (bpp == 8 && planes == 3)
        bits = 24;
    else
        return false;
    // Each plane's line must hold the full width, or the unpacking loops below would read into the
    // next plane or past the line buffer. Ten pixels at 1 bit need 2 bytes.
    if (bytesPerLine <= 0 || static_cast<qint64>(bytesPerLine) * 8 < static_cast<qint64>(width) * bpp)
        return false;
    // bytesPerLine counts one plane, and the planes of a row follow one another in the stream.
    const qint64 lineBytes = static_cast<qint64>(bytesPerLine) * planes;
    // One coded byte pair yields at most 63 bytes: refuse a size the data cannot hold.
    if (!DibBuilder::sizeAllowed(width, height, bits) || lineBytes * height > (n - 128) * 63)
        return false;

    const int colours = bits == 24 ? 0 : 1 << bits;
    const qint32 xRes = static_cast<qint32>(std::lround(wordAt(p + 12) * MetresPerInchInverse));
    const qint32 yRes = static_cast<qint32>(std::lround(wordAt(p + 14) * MetresPerInchInverse));
    DibBuilder b;
    if (!b.create(width, height, bits, colours, xRes, yRes))
        return false;

    qsizetype pos = 128;
    std::vector<uchar> line(static_cast<size_t>(lineBytes));
    // The run state lives outside the row loop because a run may continue into the next plane or
    // the next line.
    int runCount = 0;
    uchar runValue = 0;
    for (int y = 0; y < height; ++y) {
        for (qint64 i = 0; i < lineBytes; ++i) {
            if (runCount == 0) {
                if (pos >= n)
                    return false;
                const uchar c = p[pos++];
                if (c >= 192) {
                    if (pos >= n)
                        return false;
                    runCount = c - 192;
                    runValue = p[pos++];
                    // A run of length zero yields no byte, so the index is stepped back to fill
                    // the same position from the next code.
                    if (runCount == 0) {
                        --i;
                        continue;
                    }
                } else {
                    runCount = 1;
                    runValue = c;
                }
            }
            line[static_cast<size_t>(i)] = runValue;
            --runCount;
        }
        uchar* r = b.row(y);
        const uchar* l = line.data();
        if (bits == 24) {
            for (int x = 0; x < width; ++x) {
                // The planes come in the order red, green, blue, while the DIB pixel starts with
                // blue.
                r[x * 3 + 2] = l[x];
                r[x * 3 + 1] = l[bytesPerLine + x];
                r[x * 3] = l[2 * bytesPerLine + x];
            }
        } else if (bits == 4 && planes == 4) {
            for (int x = 0; x < width; ++x) {
                int index = 0;
                // Plane k supplies bit k of the colour index, leftmost pixel in the highest bit.
                // Pixel 10 is bit 5 of byte 1 in each plane; if it is set in planes 0 and 2, the
                // index is 5.
                for (int k = 0; k < 4; ++k)
                    index |= ((l[k * bytesPerLine + (x >> 3)] >> (7 - (x & 7))) & 1) << k;
                b.setIndex(r, x, index);
            }
        } else {
            memcpy(r, l, static_cast<size_t>(qMin<qint64>(b.rowSize(), bytesPerLine)));
            if (b.rowSize() > bytesPerLine)
                memset(r + bytesPerLine, 0, static_cast<size_t>(b.rowSize() - bytesPerLine));
        }
    }

    if (bits == 1) {
        b.setPaletteColour(0, 0, 0, 0);
        b.setPaletteColour(1, 255, 255, 255);
    } else if (bits == 4) {
        for (int i = 0; i < 16; ++i)
            b.setPaletteColour(i, p[16 + i * 3], p[16 + i * 3 + 1], p[16 + i * 3 + 2]);
    } else if (bits == 8) {
        // The 256-colour palette follows the image data after its marker byte 12; files with
        // padding after the data keep it in the last 769 bytes.
        qsizetype at = -1;
        if (pos + 769 <= n && p[pos] == 12)
            at = pos + 1;
        else if (n - 769 >= 128 && p[n - 769] == 12)
            at = n - 768;
        // Without a palette the 8-bit indices have no colours, so the picture is refused although
        // its pixels were read.
        if (at < 0)
            return false;
        for (int i = 0; i < 256; ++i)
            b.setPaletteColour(i, p[at + i * 3], p[at + i * 3 + 1], p[at + i * 3 + 2]);
    }
    // The grey kinds come from this header word alone; the palette entries are not compared.
    // encode writes the same value 2 for grey images.
    const bool grey = paletteInfo == 2;
    out.dib = b.take();
    out.formatCode = CImage::Pcx;
    if (grey && bits == 8)
        out.pixelKind = CImage::Grey8;
    else if (grey && bits == 4)
        out.pixelKind = CImage::Grey4;
    else
        out.pixelKind = CImage::kindForBitCount(bits);
    return true;
}

bool PcxCodec::encode(const CImage& image, const DibView& dib, ImageWriteBuffer& out)
{
    const int bits = dib.bitCount();
    const int width = dib.width();
    const int height = dib.height();
    // The header stores width - 1 and height - 1 in 16 bits, so 65536 is the largest side that
    // fits.
    if (width > 0x10000 || height > 0x10000)
        return false;
    // 4-bit images are written as four 1-bit planes, not packed, and 24-bit ones as three 8-bit
    // planes.
    const int bpp = (bits == 1 || bits == 4) ? 1 : 8;
    const int planes = bits == 4 ? 4 : (bits == 24 ? 3 : 1);
    int bytesPerLine = bpp == 1 ? (width + 7) / 8 : width;
    // Rounds the line up to an even length: 17 pixels at 1 bit need 3 bytes and get 4.
    bytesPerLine += bytesPerLine & 1;
    if (bytesPerLine > 0xFFFF)
        return false;

    uchar header[128] = {};
    header[0] = 10;
    header[1] = 5;
    header[2] = 1;
    header[3] = static_cast<uchar>(bpp);
    qToLittleEndian<quint16>(static_cast<quint16>(width - 1), header + 8);
    qToLittleEndian<quint16>(static_cast<quint16>(height - 1), header + 10);
    qToLittleEndian<quint16>(DibBuilder::dotsPerInch(dib.xResolution()), header + 12);
    qToLittleEndian<quint16>(DibBuilder::dotsPerInch(dib.yResolution()), header + 14);
    // The header has room for sixteen colours, bytes 16 to 63. A larger table goes behind the
    // pixels instead.
    if (bits != 24 && dib.colourCount() <= 16) {
        for (int i = 0; i < dib.colourCount(); ++i) {
            const QRgb c = dib.paletteColour(i);
            header[16 + i * 3] = static_cast<uchar>(qRed(c));
            header[17 + i * 3] = static_cast<uchar>(qGreen(c));
            header[18 + i * 3] = static_cast<uchar>(qBlue(c));
        }
    }
    header[65] = static_cast<uchar>(planes);
    qToLittleEndian<quint16>(static_cast<quint16>(bytesPerLine), header + 66);
    const bool grey = image.pixelKind() == CImage::Grey8 || image.pixelKind() == CImage::Grey4;
    qToLittleEndian<quint16>(grey ? 2 : 1, header + 68);
    qToLittleEndian<quint16>(640, header + 70);
    qToLittleEndian<quint16>(480, header + 72);
    out.write(header, 128);

    std::vector<uchar> plane(static_cast<size_t>(bytesPerLine));
    for (int y = 0; y < height; ++y) {
        const uchar* r = dib.row(y);
        for (int k = 0; k < planes; ++k) {
            // The 4-bit branch ORs single bits in, and the padding byte is not written by the
            // branches, so leftovers of the previous plane must be cleared.
            std::fill(plane.begin(), plane.end(), 0);
            if (bits == 24) {
                // Plane 0 takes the red byte at offset 2 of the pixel, plane 2 the blue one at
                // offset 0.
                for (int x = 0; x < width; ++x)
                    plane[static_cast<size_t>(x)] = r[x * 3 + 2 - k];
            } else if (bits == 4) {
                for (int x = 0; x < width; ++x)
                    if ((dib.index(r, x) >> k) & 1)
                        plane[static_cast<size_t>(x >> 3)] |= static_cast<uchar>(0x80 >> (x & 7));
            } else {
                memcpy(plane.data(), r, static_cast<size_t>(bits == 8 ? width : (width + 7) / 8));
            }
            // Coding each plane by itself ends its runs at the plane's end, which keeps lines
            // independent of each other.
            writePlane(plane.data(), bytesPerLine, out);
        }
    }
    if (bits == 8) {
        // Readers find the 256-colour palette only through the marker, so every 8-bit image
        // carries it, padded with black.
        out.putByte(12);
        for (int i = 0; i < 256; ++i) {
            const QRgb c = dib.paletteColour(i);
            out.putByte(qRed(c));
            out.putByte(qGreen(c));
            out.putByte(qBlue(c));
        }
    }
    return true;
}
