#pragma once

#include <QByteArray>
#include <QMarginsF>
#include <QPageLayout>
#include <QSizeF>
#include <QString>
#include <optional>

// The printer settings an envelope format keeps for its stored printer: our own record, since
// a Windows settings block means nothing to the print service here. Page size, orientation,
// paper source and resolution are the values QPrinter knows them by; the core keeps them as
// plain numbers so that it needs no print support.
struct PrinterRecord
{
    QString printerName;
    int pageSizeId = 0;      // QPageSize::PageSizeId; Custom uses pageSizeMm
    QSizeF pageSizeMm{0, 0}; // portrait width and height
    int orientation = 0;     // QPageLayout::Orientation
    QMarginsF marginsMm;
    int paperSource = 0;     // QPrinter::PaperSource
    int resolution = 0;      // dots per inch, 0 for the printer's default
    int duplex = 0;          // QPrinter::DuplexMode
    int colorMode = 1;       // QPrinter::ColorMode

    // The block stored in a format.
    QByteArray toBlock() const;
    // Nothing when the block is not one of ours (a Windows block, a damaged one): the format then
    // behaves as if it had no stored printer, and keeps the block as it is.
    static std::optional<PrinterRecord> fromBlock(QByteArrayView block);

    QPageLayout pageLayout() const;
    void setPageLayout(const QPageLayout& layout);

    bool operator==(const PrinterRecord&) const = default;
};
