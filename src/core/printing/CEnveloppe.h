#pragma once

#include "images/CImage.h"
#include "printing/LogFont.h"
#include "printing/PrinterRecord.h"

#include <QByteArray>
#include <QString>
#include <optional>

class ArchiveReader;
class ArchiveWriter;

// How one text of an envelope is printed: alignment, font, colour, size and position.
struct TextBlock
{
    enum Alignment : quint16 { Left = 0, Centre = 1, Right = 2 };

    quint16 alignment = Left;
    LogFont font;
    quint32 colour = 0;    // 0x00BBGGRR
    qint32 pointSize = 0;  // tenths of a point
    qint32 left = 0;       // mm from the left edge of the printable area
    qint32 top = 0;        // mm from the top edge of the printable area

    void Serialize(ArchiveWriter& ar) const;
    void Serialize(ArchiveReader& ar);

    bool operator==(const TextBlock&) const = default;
};

// An envelope format: the stored printer, the header and address blocks, and a picture.
class CEnveloppe
{
public:
    static constexpr int MaxNameLength = 64;
    // Five empty strings, two text blocks, the picture rectangle, the proportions flag, an empty
    // picture and an empty printer block.
    static constexpr qsizetype MinStoredSize = 5 + 2 * (2 + LogFont::StoredSize + 16) + 16 + 2 + 4 + 4;

    QString name;
    QByteArray printerSettings; // empty when the format has no stored printer block
    QString driverName;
    QString portName;
    QString deviceName;         // empty: no stored printer
    QString headerText;         // lines separated by CR LF
    TextBlock header;
    TextBlock address;
    CImage image;
    qint32 imageLeft = 0;
    qint32 imageTop = 0;
    qint32 imageWidth = 0;
    qint32 imageHeight = 0;
    quint16 keepProportions = 1;

    // A new format: fonts "Arial", 8 pt for the header and 12 pt for the address, proportions kept.
    static CEnveloppe newFormat();

    bool hasImage() const { return !image.isEmpty(); }
    // The stored printer when there is one this program can use: a device name and a printer
    // block of our own.
    std::optional<PrinterRecord> storedPrinter() const;
    bool hasUsableStoredPrinter() const { return storedPrinter().has_value(); }
    void setStoredPrinter(const PrinterRecord& record, const QString& driver, const QString& port);
    void clearStoredPrinter();

    // Width and height in mm of the picture at its own resolution; 0 when a resolution is 0.
    QSize naturalImageSizeMm() const;

    void Serialize(ArchiveWriter& ar) const;
    // False when the bytes end before the record does.
    bool Serialize(ArchiveReader& ar);

    bool operator==(const CEnveloppe& other) const;
};

Q_DECLARE_TYPEINFO(CEnveloppe, Q_RELOCATABLE_TYPE);
