/*
 * Writes one envelope format to a binary archive and reads it back. The fields carry no tags, so
 * the writing and reading Serialize must keep the same order and widths. The text blocks and the
 * picture store themselves in the middle of the record; the printer block comes last, as a byte
 * count and its bytes. The stored printer is four fields that are set and cleared together.
 */
#include "printing/CEnveloppe.h"

#include "data/ArchiveReader.h"
#include "data/ArchiveWriter.h"

// A block takes 2 bytes, the font, then four fields of 4 bytes. CEnveloppe::MinStoredSize counts
// the same sum, so a field added here must be added there and in the reader below.
void TextBlock::Serialize(ArchiveWriter& ar) const
{
    ar.writeWord(alignment);
    font.Serialize(ar);
    ar.writeDword(colour);
    ar.writeInt32(pointSize);
    ar.writeInt32(left);
    ar.writeInt32(top);
}

void TextBlock::Serialize(ArchiveReader& ar)
{
    alignment = ar.readWord();
    font.Serialize(ar);
    colour = ar.readDword();
    pointSize = ar.readInt32();
    left = ar.readInt32();
    top = ar.readInt32();
}

CEnveloppe CEnveloppe::newFormat()
{
    CEnveloppe e;
    e.header.font.setFace(QStringLiteral("Arial"));
    e.header.pointSize = 80;
    e.address.font.setFace(QStringLiteral("Arial"));
    e.address.pointSize = 120;
    e.keepProportions = 1;
    return e;
}

std::optional<PrinterRecord> CEnveloppe::storedPrinter() const
{
    // Driver and port may be empty, but the device name and the block may not; fromBlock then
    // judges the bytes.
    if (deviceName.isEmpty() || printerSettings.isEmpty())
        return std::nullopt;
    return PrinterRecord::fromBlock(printerSettings);
}

void CEnveloppe::setStoredPrinter(const PrinterRecord& record, const QString& driver, const QString& port)
{
    // A record without a printer name means no printer, whatever driver and port were passed.
    if (record.printerName.isEmpty()) {
        clearStoredPrinter();
        return;
    }
    deviceName = record.printerName;
    driverName = driver;
    portName = port;
    printerSettings = record.toBlock();
}

void CEnveloppe::clearStoredPrinter()
{
    printerSettings.clear();
    driverName.clear();
    portName.clear();
    deviceName.clear();
}

QSize CEnveloppe::naturalImageSizeMm() const
{
    if (image.isEmpty())
        return {};
    const qint64 xr = image.xResolution();
    const qint64 yr = image.yResolution();
    // Resolutions are in pixels per metre: 1000 pixels at 2000 per metre give 1000 * 1000 / 2000 =
    // 500 mm, rounded down. The product is taken in 64 bits because it would overflow an int from
    // 2,147,484 pixels on.
    const int w = xr == 0 ? 0 : static_cast<int>(qint64(image.width()) * 1000 / xr);
    const int h = yr == 0 ? 0 : static_cast<int>(qint64(image.height()) * 1000 / yr);
    return QSize(w, h);
}

void CEnveloppe::Serialize(ArchiveWriter& ar) const
{
    ar.writeString(name);
    ar.writeString(driverName);
    ar.writeString(portName);
    ar.writeString(deviceName);
    ar.writeString(headerText);
    header.Serialize(ar);
    address.Serialize(ar);
    ar.writeInt32(imageLeft);
    ar.writeInt32(imageTop);
    ar.writeInt32(imageWidth);
    ar.writeInt32(imageHeight);
    ar.writeWord(keepProportions);
    image.Serialize(ar);
    ar.writeDword(static_cast<quint32>(printerSettings.size()));
    ar.writeBytes(printerSettings);
}

bool CEnveloppe::Serialize(ArchiveReader& ar)
{
    name = ar.readString();
    driverName = ar.readString();
    portName = ar.readString();
    deviceName = ar.readString();
    headerText = ar.readString();
    header.Serialize(ar);
    address.Serialize(ar);
    imageLeft = ar.readInt32();
    imageTop = ar.readInt32();
    imageWidth = ar.readInt32();
    imageHeight = ar.readInt32();
    keepProportions = ar.readWord();
    // One check covers the fields above, before the picture reader starts.
    if (!ar.ok() || !image.Serialize(ar))
        return false;
    const quint32 size = ar.readDword();
    // The count comes from the file, so it is held against the bytes left before anything is read:
    // 5000 with 200 left fails. The archive is marked as failed too, so its state agrees with the
    // result.
    if (!ar.ok() || size > static_cast<quint64>(ar.remaining())) {
        ar.fail();
        return false;
    }
    printerSettings = ar.readBytes(static_cast<qsizetype>(size));
    return ar.ok();
}

bool CEnveloppe::operator==(const CEnveloppe& other) const
{
    // Every stored field takes part; a new one belongs here as well as in both Serialize methods.
    return name == other.name && printerSettings == other.printerSettings
        && driverName == other.driverName && portName == other.portName
        && deviceName == other.deviceName && headerText == other.headerText
        && header == other.header && address == other.address && image == other.image
        && imageLeft == other.imageLeft && imageTop == other.imageTop
        && imageWidth == other.imageWidth && imageHeight == other.imageHeight
        && keepProportions == other.keepProportions;
}
