#pragma once

#include <QByteArray>
#include <QRgb>

// A checked view of a packed device-independent bitmap: the header has been validated and every
// row lies inside the block, so the accessors never read out of bounds.
class DibView
{
public:
    // False (and an empty view) unless the block is a bitmap of 1, 4, 8 or 24 bits per pixel,
    // uncompressed, with a non-zero size and all its rows present.
    bool parse(QByteArrayView dib);

    int width() const { return m_width; }
    int height() const { return m_height; }
    int bitCount() const { return m_bits; }
    int colourCount() const { return m_colours; }
    int headerSize() const { return m_headerSize; }
    qint32 xResolution() const { return m_xRes; }
    qint32 yResolution() const { return m_yRes; }
    qsizetype rowSize() const { return m_rowSize; }
    // Header, colour table and pixel rows: the bitmap without any extra bytes that follow it.
    qsizetype bitmapSize() const { return m_pixelOffset + m_rowSize * m_height; }
    qsizetype pixelOffset() const { return m_pixelOffset; }
    const uchar* data() const { return m_data; }

    // Row y counted from the top of the picture.
    const uchar* row(int y) const;
    // The palette index (or 0 for 24-bit) of pixel x in a row.
    int index(const uchar* row, int x) const;
    // Colour-table entry i as 0xAARRGGBB (alpha 0xFF); black when the table has no such entry.
    QRgb paletteColour(int i) const;
    // The colour of a pixel, 24-bit or through the table.
    QRgb pixel(const uchar* row, int x) const;
    // True when every colour-table entry has equal red, green and blue.
    bool paletteIsGrey() const;

private:
    const uchar* m_data = nullptr;
    int m_width = 0;
    int m_height = 0;
    bool m_bottomUp = true;
    int m_bits = 0;
    int m_colours = 0;
    int m_headerSize = 0;
    qint32 m_xRes = 0;
    qint32 m_yRes = 0;
    qsizetype m_rowSize = 0;
    qsizetype m_pixelOffset = 0;
};
