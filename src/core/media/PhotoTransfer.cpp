/*
 * Converts between a packed bitmap, a .bmp file and a QImage. The two bitmap forms differ by the
 * file header in front, so one direction builds that header, with pixelOffset supplying where the
 * pixels start, and the other cuts it off. dibFromImage lets Qt write a .bmp file in memory and
 * then strips it the same way.
 */
#include "media/PhotoTransfer.h"

#include "images/DibBuilder.h"

#include <QBuffer>
#include <QtEndian>

namespace PhotoTransfer {

namespace {

constexpr qsizetype kFileHeaderSize = 14;

// Where the pixels start inside the packed bitmap: after the header and the colour table.
std::optional<quint32> pixelOffset(QByteArrayView dib)
{
    if (dib.size() < 12)
        return std::nullopt;
    const auto* p = reinterpret_cast<const uchar*>(dib.data());
    const quint32 headerSize = qFromLittleEndian<quint32>(p);
    if (headerSize == 12) { // OS/2 header: three-byte colour entries
        const quint16 bits = qFromLittleEndian<quint16>(p + 10);
        // With 8 bits this gives 12 + 256 * 3 = 780; above 8 bits there is no colour table and the
        // pixels follow the header.
        return 12 + (bits <= 8 ? (1u << bits) * 3 : 0);
    }
    if (headerSize < 40 || dib.size() < 40 || headerSize > static_cast<quint32>(dib.size()))
        return std::nullopt;
    const quint16 bits = qFromLittleEndian<quint16>(p + 14);
    const quint32 compression = qFromLittleEndian<quint32>(p + 16);
    quint64 colours = qFromLittleEndian<quint32>(p + 32);
    // A count of zero stands for the full palette at 8 bits or fewer. An 8-bit bitmap with a
    // 40-byte header then has its pixels at 40 + 256 * 4 = 1064.
    if (colours == 0 && bits <= 8)
        colours = 1u << bits;
    if (colours > 256)
        return std::nullopt;
    quint64 offset = headerSize + colours * 4;
    // Bit field masks follow a 40-byte header.
    if (headerSize == 40 && (compression == 3 || compression == 6))
        offset += compression == 3 ? 12 : 16;
    if (offset > static_cast<quint64>(dib.size()))
        return std::nullopt;
    return static_cast<quint32>(offset);
}

} // namespace

QByteArray bmpFileFromDib(QByteArrayView dib)
{
    const std::optional<quint32> offset = pixelOffset(dib);
    if (!offset)
        return {};
    QByteArray bmp(kFileHeaderSize, '\0');
    auto* p = reinterpret_cast<uchar*>(bmp.data());
    p[0] = 'B';
    p[1] = 'M';
    // Multi-byte fields are little-endian whatever the machine: the file size at byte 2 and the
    // pixel position at byte 10. A plain 24-bit bitmap with a 40-byte header gets 14 + 40 = 54.
    qToLittleEndian<quint32>(static_cast<quint32>(kFileHeaderSize + dib.size()), p + 2);
    qToLittleEndian<quint32>(static_cast<quint32>(kFileHeaderSize) + *offset, p + 10);
    bmp.append(dib.data(), dib.size());
    return bmp;
}

std::optional<QByteArray> dibFromBmpFile(QByteArrayView bmp)
{
    if (bmp.size() <= kFileHeaderSize + 12 || bmp[0] != 'B' || bmp[1] != 'M')
        return std::nullopt;
    return bmp.sliced(kFileHeaderSize).toByteArray();
}

QByteArray dibFromImage(const QImage& image)
{
    if (image.isNull() || !DibBuilder::sizeAllowed(image.width(), image.height(), 24))
        return {};
    QImage plain = image;
    // These two formats keep their palette; the rest are brought to a format without alpha, which
    // Qt's BMP writer stores as 24-bit.
    if (plain.format() != QImage::Format_Indexed8 && plain.format() != QImage::Format_Mono)
        plain = plain.convertToFormat(QImage::Format_RGB32);
    QByteArray bmp;
    QBuffer buffer(&bmp);
    buffer.open(QIODevice::WriteOnly);
    if (!plain.save(&buffer, "BMP"))
        return {};
    return dibFromBmpFile(bmp).value_or(QByteArray());
}

} // namespace PhotoTransfer
