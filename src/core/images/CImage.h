#pragma once

#include <QByteArray>

class ArchiveReader;
class ArchiveWriter;

// A picture held as a packed device-independent bitmap (a .bmp file without its 14-byte file
// header), with a transparency value whose bit 31 says whether transparency is on.
class CImage
{
public:
    enum FormatCode {
        BmpWindows = 0, BmpOs2 = 1, BmpRle = 2, Pcx = 3, Gif = 4, Jpeg = 5, Tiff = 6, Tga = 7,
        Png = 8, NoFormat = 9
    };
    enum PixelKind { Rgb24 = 0, Palette8 = 1, Palette4 = 2, Grey8 = 3, Grey4 = 4, Mono = 5, OtherKind = 6 };

    static constexpr quint32 TransparencyOn = 0x80000000u;

    bool isEmpty() const { return m_dib.isEmpty(); }
    void clear();

    // The memory block: the bitmap, possibly followed by extra bytes that are kept as they are.
    const QByteArray& dib() const { return m_dib; }
    quint32 transparency() const { return m_transparency; }
    bool isTransparent() const { return (m_transparency & TransparencyOn) != 0; }
    void SetTransparency(quint32 value) { m_transparency = value; }
    int formatCode() const { return m_formatCode; }
    int pixelKind() const { return m_pixelKind; }

    // The image becomes a copy of the packed bitmap; pixel kind from the bit count, no format,
    // transparency off.
    void SetFromDib(const QByteArray& dib);
    void CopyFrom(const CImage& other) { *this = other; }

    // The stored form used inside the contact and envelope files.
    void Serialize(ArchiveWriter& ar) const;
    bool Serialize(ArchiveReader& ar);

    bool operator==(const CImage& other) const
    {
        return m_dib == other.m_dib && m_transparency == other.m_transparency;
    }

protected:
    QByteArray m_dib;
    quint32 m_transparency = 0;
    int m_formatCode = NoFormat;
    int m_pixelKind = OtherKind;
};
