#pragma once

#include <QByteArray>
#include <QImage>
#include <QRect>
#include <QString>

class ArchiveReader;
class ArchiveWriter;
class QPainter;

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

    // Placement and drawing flags of Draw.
    enum DrawFlag {
        DrawSelectPalette = 0x001, DrawBackgroundPalette = 0x002, DrawCentreH = 0x004,
        DrawCentreV = 0x008, DrawEnlargeH = 0x010, DrawReduceH = 0x020, DrawEnlargeV = 0x040,
        DrawReduceV = 0x080, DrawKeepRatio = 0x100, DrawStretchBlt = 0x200, DrawClip = 0x400,
        DrawTransparent = 0x800, DrawTransparentWhite = 0x1000
    };

    static constexpr quint32 TransparencyOn = 0x80000000u;
    static constexpr qint32 DefaultResolution = 2954; // pixels per metre, 75 dots per inch
    // A picture file larger than this is refused before it is read.
    static constexpr qint64 MaxFileSize = 256LL * 1024 * 1024;
    static inline const QString ClipboardTag = QStringLiteral("##CIMAGE?EXTRAINFOS#");

    bool isEmpty() const { return m_dib.isEmpty(); }
    void clear();

    // The memory block: the bitmap, possibly followed by extra bytes that are kept as they are.
    const QByteArray& dib() const { return m_dib; }
    quint32 transparency() const { return m_transparency; }
    bool isTransparent() const { return (m_transparency & TransparencyOn) != 0; }
    void SetTransparency(quint32 value) { m_transparency = value; }
    // Transparency value = colour with bit 31 when on, 0 when off.
    void SetTransparency(quint32 colour, bool on) { m_transparency = on ? (colour | TransparencyOn) : 0; }
    int formatCode() const { return m_formatCode; }
    int pixelKind() const { return m_pixelKind; }
    static int kindForBitCount(int bits);

    // Read from the header; 0 when there is no valid image.
    int width() const;
    int height() const;
    int bitCount() const;
    qint32 xResolution() const;
    qint32 yResolution() const;
    // Sets each given value that is not 0.
    void setResolution(qint32 xRes, qint32 yRes);

    // The image becomes a copy of the packed bitmap; pixel kind from the bit count, no format,
    // transparency off.
    void SetFromDib(const QByteArray& dib);
    void CopyFrom(const CImage& other) { *this = other; }

    // Reads a file in any of the nine formats. On failure nothing changes.
    bool LoadFile(const QString& path);
    bool LoadFromMemory(QByteArrayView bytes);
    // format 0 to 8, option as the format needs (JPEG quality, TIFF compression, TGA RLE).
    // On failure the partly written file is deleted.
    bool SaveFile(const QString& path, int format, int option = 0);
    bool SaveToMemory(QByteArray& out, int format, int option = 0) const;

    // The stored form used inside the contact and envelope files.
    void Serialize(ArchiveWriter& ar) const;
    bool Serialize(ArchiveReader& ar);

    // Clipboard form: the packed bitmap, and a companion text when transparency is on (empty
    // otherwise).
    QByteArray clipboardDib() const;
    QString clipboardText() const;
    static bool canPaste(QByteArrayView dib);
    // Takes the bitmap when canPaste accepts it, then the transparency from the companion text.
    bool pasteFromClipboard(QByteArrayView dib, const QString& text);

    // The picture for display; with applyTransparency the transparent pixels get alpha 0.
    QImage toQImage(bool applyTransparency = false) const;
    // The drawn rectangle of a source of that size in dest by the placement flags.
    static QRect placement(QSize source, const QRect& dest, int flags);
    // Draws the source part (an invalid rectangle means the whole image) into dest. A printer
    // device, or DrawTransparentWhite, paints the transparent colour white instead of leaving
    // it out.
    void Draw(QPainter& painter, const QRect& dest, int flags, const QRect& source = QRect()) const;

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

// Only Qt containers and plain values inside: the contact arrays may move it with memmove.
Q_DECLARE_TYPEINFO(CImage, Q_RELOCATABLE_TYPE);
