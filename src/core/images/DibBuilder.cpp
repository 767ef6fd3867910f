/*
 * Builds an uncompressed bitmap in one array: a 40-byte header, four bytes per colour-table entry,
 * then the rows with the bottom one first. create checks the size, allocates and fills the header.
 * The other writers compute addresses from what it stores, so it must succeed before they are
 * called, and take ends the work by moving the bytes out.
 */
#include "images/DibBuilder.h"

#include <QtEndian>

bool DibBuilder::sizeAllowed(qint64 width, qint64 height, int bits)
{
    if (width <= 0 || height <= 0 || width > MaxSide || height > MaxSide)
        return false;
    return rowSize(width, bits) * height <= MaxBytes;
}

quint16 DibBuilder::dotsPerInch(qint32 pixelsPerMetre)
{
    // 11811 pixels per metre is 299.9994 dots per inch and gives 299.
    const double dpi = pixelsPerMetre * 0.0254;
    if (dpi <= 0)
        return 0;
    return dpi >= 65535 ? quint16(65535) : static_cast<quint16>(dpi);
}

bool DibBuilder::create(int width, int height, int bits, int colours, qint32 xRes, qint32 yRes)
{
    m_dib.clear();
    if (!sizeAllowed(width, height, bits) || colours < 0 || colours > 256
        || (bits <= 8 && colours > (1 << bits)) || (bits == 24 && colours != 0))
        return false;
    m_width = width;
    m_height = height;
    m_bits = bits;
    m_colours = colours;
    // Rows are padded to a multiple of four bytes: 10 pixels of 24 bits need 30 bytes and take 32.
    m_rowSize = rowSize(width, bits);
    const qsizetype imageSize = m_rowSize * height;
    m_dib = QByteArray(40 + colours * 4 + imageSize, '\0');
    auto* p = reinterpret_cast<uchar*>(m_dib.data());
    qToLittleEndian<quint32>(40, p);
    qToLittleEndian<qint32>(width, p + 4);
    qToLittleEndian<qint32>(height, p + 8);
    qToLittleEndian<quint16>(1, p + 12);
    qToLittleEndian<quint16>(static_cast<quint16>(bits), p + 14);
    qToLittleEndian<quint32>(static_cast<quint32>(imageSize), p + 20);
    qToLittleEndian<qint32>(xRes, p + 24);
    qToLittleEndian<qint32>(yRes, p + 28);
    qToLittleEndian<quint32>(static_cast<quint32>(colours), p + 32);
    return true;
}

uchar* DibBuilder::row(int y)
{
    // With a height of 3, row 0 is stored last, after two others.
    return reinterpret_cast<uchar*>(m_dib.data()) + 40 + m_colours * 4
        + m_rowSize * (m_height - 1 - y);
}

void DibBuilder::setIndex(uchar* r, int x, int index)
{
    // Pixels that share a byte keep their bits, the leftmost in the highest ones: at 4 bits, x = 5
    // is the low half of byte 2. A 24-bit row is left unchanged.
    switch (m_bits) {
    case 1:
        if (index & 1)
            r[x >> 3] |= static_cast<uchar>(0x80 >> (x & 7));
        else
            r[x >> 3] &= static_cast<uchar>(~(0x80 >> (x & 7)));
        break;
    case 4:
        if (x & 1)
            r[x >> 1] = static_cast<uchar>((r[x >> 1] & 0xF0) | (index & 0x0F));
        else
            r[x >> 1] = static_cast<uchar>((r[x >> 1] & 0x0F) | ((index & 0x0F) << 4));
        break;
    case 8: r[x] = static_cast<uchar>(index); break;
    default: break;
    }
}

void DibBuilder::setPaletteColour(int i, int red, int green, int blue)
{
    if (i < 0 || i >= m_colours)
        return;
    auto* e = reinterpret_cast<uchar*>(m_dib.data()) + 40 + i * 4;
    e[0] = static_cast<uchar>(blue);
    e[1] = static_cast<uchar>(green);
    e[2] = static_cast<uchar>(red);
    e[3] = 0;
}

void DibBuilder::setResolution(qint32 xRes, qint32 yRes)
{
    auto* p = reinterpret_cast<uchar*>(m_dib.data());
    qToLittleEndian<qint32>(xRes, p + 24);
    qToLittleEndian<qint32>(yRes, p + 28);
}
