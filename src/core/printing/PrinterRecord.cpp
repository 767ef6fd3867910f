/*
 * Turns printer settings into a byte block and back, and converts them to and from a QPageLayout.
 * Writer and reader go through the same fields in the same order, behind a fixed mark, so a change
 * to one side must be made on the other. A block that is too short, too long or out of range gives
 * no record at all instead of a half-filled one.
 */
#include "printing/PrinterRecord.h"

#include "data/ArchiveReader.h"
#include "data/ArchiveWriter.h"

#include <QPageSize>

namespace {

constexpr char kMagic[] = "ZKPRINT1";
constexpr qsizetype kMagicSize = 8;
constexpr qsizetype kMaxNameBytes = 4096;

// Sizes and margins in micrometres keep the record free of floating-point bytes.
qint32 micro(qreal mm)
{
    // Rounded, not cut: a product that lands a hair under 215900 for 215.9 mm would otherwise lose
    // a micrometre.
    return static_cast<qint32>(qRound(mm * 1000.0));
}

qreal fromMicro(qint32 um)
{
    return um / 1000.0;
}

} // namespace

QByteArray PrinterRecord::toBlock() const
{
    ArchiveWriter ar;
    ar.writeBytes(QByteArrayView(kMagic, kMagicSize));
    const QByteArray name = printerName.toUtf8();
    ar.writeDword(static_cast<quint32>(name.size()));
    ar.writeBytes(name);
    ar.writeInt32(pageSizeId);
    ar.writeInt32(micro(pageSizeMm.width()));
    ar.writeInt32(micro(pageSizeMm.height()));
    ar.writeInt32(orientation);
    ar.writeInt32(micro(marginsMm.left()));
    ar.writeInt32(micro(marginsMm.top()));
    ar.writeInt32(micro(marginsMm.right()));
    ar.writeInt32(micro(marginsMm.bottom()));
    ar.writeInt32(paperSource);
    ar.writeInt32(resolution);
    ar.writeInt32(duplex);
    ar.writeInt32(colorMode);
    return ar.take();
}

std::optional<PrinterRecord> PrinterRecord::fromBlock(QByteArrayView block)
{
    ArchiveReader ar(block);
    if (ar.readBytes(kMagicSize) != QByteArrayView(kMagic, kMagicSize))
        return std::nullopt;
    const quint32 nameSize = ar.readDword();
    // The length is checked against the bytes left before the name is read, so a damaged length
    // does not ask for more than the block holds.
    if (!ar.ok() || nameSize > kMaxNameBytes || nameSize > static_cast<quint32>(ar.remaining()))
        return std::nullopt;
    PrinterRecord r;
    r.printerName = QString::fromUtf8(ar.readBytes(nameSize));
    r.pageSizeId = ar.readInt32();
    const qreal w = fromMicro(ar.readInt32());
    const qreal h = fromMicro(ar.readInt32());
    r.pageSizeMm = QSizeF(w, h);
    r.orientation = ar.readInt32();
    // Read one by one into locals: C++ leaves the evaluation order of constructor arguments open,
    // which could swap the margins.
    const qreal ml = fromMicro(ar.readInt32());
    const qreal mt = fromMicro(ar.readInt32());
    const qreal mr = fromMicro(ar.readInt32());
    const qreal mb = fromMicro(ar.readInt32());
    r.marginsMm = QMarginsF(ml, mt, mr, mb);
    r.paperSource = ar.readInt32();
    r.resolution = ar.readInt32();
    r.duplex = ar.readInt32();
    r.colorMode = ar.readInt32();
    // Bytes left over after the last field also make the block invalid.
    if (!ar.ok() || !ar.atEnd())
        return std::nullopt;
    if (r.pageSizeId < 0 || r.pageSizeId > QPageSize::LastPageSize || w < 0 || h < 0 || w > 10000
        || h > 10000 || (r.orientation != 0 && r.orientation != 1) || ml < 0 || mt < 0 || mr < 0
        || mb < 0 || r.resolution < 0 || r.resolution > 100000)
        return std::nullopt;
    return r;
}

QPageLayout PrinterRecord::pageLayout() const
{
    QPageSize size;
    const auto id = static_cast<QPageSize::PageSizeId>(pageSizeId);
    if (id == QPageSize::Custom)
        size = QPageSize(pageSizeMm, QPageSize::Millimeter);
    else
        size = QPageSize(id);
    // For example a Custom size of 0 by 0, which is what pageSizeMm holds by default.
    if (!size.isValid())
        size = QPageSize(QPageSize::A4);
    return QPageLayout(size, orientation == 1 ? QPageLayout::Landscape : QPageLayout::Portrait,
                       marginsMm, QPageLayout::Millimeter);
}

void PrinterRecord::setPageLayout(const QPageLayout& layout)
{
    pageSizeId = layout.pageSize().id();
    pageSizeMm = layout.pageSize().size(QPageSize::Millimeter);
    orientation = layout.orientation() == QPageLayout::Landscape ? 1 : 0;
    marginsMm = layout.margins(QPageLayout::Millimeter);
}
