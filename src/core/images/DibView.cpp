/*
 * Reads a packed bitmap in place: parse() checks the header against the block's size and records
 * offsets, and the row and pixel accessors then only do address arithmetic on them. Nothing is
 * copied, so the block given to parse() must outlive the view. Callers fetch a pointer with row()
 * and pass it, with a column, to index() or pixel().
 */
#include "images/DibView.h"

#include "images/DibBuilder.h"

#include <QtEndian>

bool DibView::parse(QByteArrayView dib)
{
    *this = DibView();
    if (dib.size() < 40)
        return false;
    const auto* p = reinterpret_cast<const uchar*>(dib.data());
    const quint32 headerSize = qFromLittleEndian<quint32>(p);
    const qint32 width = qFromLittleEndian<qint32>(p + 4);
    const qint32 height = qFromLittleEndian<qint32>(p + 8);
    const quint16 planes = qFromLittleEndian<quint16>(p + 12);
    const quint16 bits = qFromLittleEndian<quint16>(p + 14);
    const quint32 compression = qFromLittleEndian<quint32>(p + 16);
    const quint32 used = qFromLittleEndian<quint32>(p + 32);
    if (headerSize < 40 || headerSize > static_cast<quint64>(dib.size()) || planes != 1
        || compression != 0 || (bits != 1 && bits != 4 && bits != 8 && bits != 24))
        return false;
    // INT32_MIN is refused because its 2147483648 rows would not fit in m_height.
    if (width <= 0 || height == 0 || height == INT32_MIN)
        return false;
    const qint64 rows = height < 0 ? -static_cast<qint64>(height) : height;
    if (!DibBuilder::sizeAllowed(width, rows, bits))
        return false;
    int colours = 0;
    if (bits <= 8) {
        if (used > (1u << bits))
            return false;
        // A count of 0 means a full table: 4 bits give 16 entries, so under a 40-byte header the
        // pixels start at 40 + 16 * 4 = 104.
        colours = used == 0 ? (1 << bits) : static_cast<int>(used);
    }
    const qint64 rowSize = DibBuilder::rowSize(width, bits);
    const qint64 pixelOffset = static_cast<qint64>(headerSize) + colours * 4;
    if (pixelOffset + rowSize * rows > dib.size())
        return false;
    m_data = p;
    m_width = width;
    m_height = static_cast<int>(rows);
    m_bottomUp = height > 0;
    m_bits = bits;
    m_colours = colours;
    m_headerSize = static_cast<int>(headerSize);
    m_xRes = qFromLittleEndian<qint32>(p + 24);
    m_yRes = qFromLittleEndian<qint32>(p + 28);
    m_rowSize = rowSize;
    m_pixelOffset = pixelOffset;
    return true;
}

const uchar* DibView::row(int y) const
{
    // Bottom-up storage puts the top row last: with 5 rows, y = 0 is stored row 4. y itself is not
    // range-checked.
    const int stored = m_bottomUp ? m_height - 1 - y : y;
    return m_data + m_pixelOffset + m_rowSize * stored;
}

int DibView::index(const uchar* r, int x) const
{
    switch (m_bits) {
    // The leftmost pixel sits in the highest bits: at 1 bit, x = 10 is byte 1 shifted right by 5.
    case 1: return (r[x >> 3] >> (7 - (x & 7))) & 1;
    case 4: return (x & 1) ? (r[x >> 1] & 0x0F) : (r[x >> 1] >> 4);
    case 8: return r[x];
    default: return 0;
    }
}

QRgb DibView::paletteColour(int i) const
{
    // A table may be shorter than the depth allows, so a pixel can hold an index past its end.
    if (i < 0 || i >= m_colours)
        return qRgb(0, 0, 0);
    const uchar* e = m_data + m_headerSize + i * 4;
    return qRgb(e[2], e[1], e[0]);
}

QRgb DibView::pixel(const uchar* r, int x) const
{
    if (m_bits == 24) {
        const uchar* px = r + x * 3;
        return qRgb(px[2], px[1], px[0]);
    }
    return paletteColour(index(r, x));
}

bool DibView::paletteIsGrey() const
{
    for (int i = 0; i < m_colours; ++i) {
        const QRgb c = paletteColour(i);
        if (qRed(c) != qGreen(c) || qRed(c) != qBlue(c))
            return false;
    }
    return true;
}
