#pragma once

#include <QByteArray>
#include <QRgb>

// Makes a new bottom-up packed bitmap, zero-filled, and gives write access to its rows and
// colour table. Decoders build their result with it after checking the size is allowed.
class DibBuilder
{
public:
    // Limits that keep a hostile file from asking for an absurd allocation.
    static constexpr qint64 MaxSide = 32767;
    static constexpr qint64 MaxBytes = 192LL * 1024 * 1024;

    static qint64 rowSize(qint64 width, int bits) { return ((width * bits + 31) / 32) * 4; }
    static bool sizeAllowed(qint64 width, qint64 height, int bits);
    // Pixels per metre as whole dots per inch (truncated) for 16-bit header fields.
    static quint16 dotsPerInch(qint32 pixelsPerMetre);

    // colours: number of colour-table entries (0 for 24 bits). False when the size is refused.
    bool create(int width, int height, int bits, int colours, qint32 xRes = 2954, qint32 yRes = 2954);

    int width() const { return m_width; }
    int height() const { return m_height; }
    int bitCount() const { return m_bits; }
    int colourCount() const { return m_colours; }
    qsizetype rowSize() const { return m_rowSize; }

    // Row y counted from the top of the picture.
    uchar* row(int y);
    void setIndex(uchar* row, int x, int index);
    void setPaletteColour(int i, int red, int green, int blue);
    void setResolution(qint32 xRes, qint32 yRes);

    QByteArray take() { return std::move(m_dib); }
    const QByteArray& bytes() const { return m_dib; }

private:
    QByteArray m_dib;
    int m_width = 0;
    int m_height = 0;
    int m_bits = 0;
    int m_colours = 0;
    qsizetype m_rowSize = 0;
};
