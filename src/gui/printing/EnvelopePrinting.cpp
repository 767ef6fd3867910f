/*
 * Prints envelopes to a printer, a preview or a PDF file from a single layout function. print()
 * first settles the target, then the device: the format's stored printer if it is installed,
 * otherwise the application's shared one, which gets its page from pdfPage(). The PDF path needs
 * no printer object of its own and takes its page from pdfPage() as well.
 */
#include "printing/EnvelopePrinting.h"

#include "app/StringTable.h"
#include "common/MessageBoxes.h"
#include "common/ModalGuard.h"
#include "printing/CEnveloppe.h"
#include "printing/EnvelopeFormatsStore.h"
#include "printing/EnvelopeLayout.h"
#include "printing/PrintOutput.h"
#include "printing/TextMeasurer.h"

#include <QApplication>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

namespace EnvelopePrinting {

QPageLayout pdfPage(const CEnveloppe& format)
{
    if (const auto stored = format.storedPrinter())
        return stored->pageLayout();
    const QSizeF size = EnvelopeLayout::pageSizeFromName(format.name);
    if (size.isValid()) {
        // The page is described upright and then turned: a size of 220 x 110 mm becomes a 110 x
        // 220 paper in Landscape, which is 220 wide and 110 high again. ExactMatch keeps it from
        // being replaced by a standard size that is merely close.
        const QSizeF portrait(size.height(), size.width());
        return QPageLayout(QPageSize(portrait, QPageSize::Millimeter, QString(), QPageSize::ExactMatch),
                           QPageLayout::Landscape, QMarginsF(), QPageLayout::Millimeter);
    }
    return EnvelopeFormatsStore::currentPrinter().pageLayout();
}

// Returns false before touching the printer when the format has none stored or its name is not
// among the installed ones; the caller then uses the shared printer.
static bool storedPrinterReady(const CEnveloppe& format, QPrinter& printer)
{
    const auto stored = format.storedPrinter();
    if (!stored || !QPrinterInfo::availablePrinterNames().contains(stored->printerName))
        return false;
    printer.setPrinterName(stored->printerName);
    printer.setPageLayout(stored->pageLayout());
    printer.setPaperSource(static_cast<QPrinter::PaperSource>(stored->paperSource));
    // Zero or less leaves the printer at its own resolution.
    if (stored->resolution > 0)
        printer.setResolution(stored->resolution);
    printer.setDuplex(static_cast<QPrinter::DuplexMode>(stored->duplex));
    printer.setColorMode(static_cast<QPrinter::ColorMode>(stored->colorMode));
    return true;
}

bool print(QWidget* parent, const CEnveloppe& format, const QString& header, const QStringList& addresses,
           int copies, Target target, const QString& pdfPath)
{
    // Captures by reference, so it may be used only during this call. The envelope layout does not
    // receive the printable size, which is just recorded in the result.
    const PrintOutput::LayoutFunction layout = [&](const QSizeF& printable, int, int) {
        const FontMetricsMeasurer measurer;
        PrintLayout pages = EnvelopeLayout::layout(format, header, addresses, copies, measurer);
        pages.printableMm = printable;
        return pages;
    };
    if (target == Target::Printer && !PrintOutput::printersAvailable()) {
        // Without a printer the print goes to a PDF file.
        MessageBoxes::inform(parent, 20478);
        // Only a real print is redirected; a preview goes on without an installed printer.
        target = Target::Pdf;
    }
    if (target == Target::Pdf) {
        const QString path = pdfPath.isEmpty() ? PrintOutput::askPdfPath(parent, format.name + QStringLiteral(".pdf"))
                                               : pdfPath;
        if (path.isEmpty())
            return false;
        QString error;
        QApplication::setOverrideCursor(Qt::WaitCursor);
        const bool ok = PrintOutput::writePdf(path, pdfPage(format), layout, &error);
        QApplication::restoreOverrideCursor();
        if (!ok)
            PrintOutput::reportPdfError(parent, error);
        return ok;
    }
    QPrinter stored(QPrinter::HighResolution);
    QPrinter& printer = storedPrinterReady(format, stored) ? stored : EnvelopeFormatsStore::currentPrinter();
    // Comparing addresses tells which printer was chosen. The stored one already has its page; the
    // shared one may still carry the page of an earlier job.
    if (&printer != &stored) {
        const QPageLayout page = pdfPage(format);
        printer.setPageLayout(page);
    }
    printer.setDocName(StringTable::text(1079));
    if (target == Target::Preview) {
        PrintOutput::preview(parent, printer, layout);
        return true;
    }
    // A stored printer prints without a question, so only the shared one brings up the dialog.
    if (&printer != &stored) {
        QPrintDialog dialog(&printer, parent);
        dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
        dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
        if (ModalGuard::exec(dialog) != QDialog::Accepted)
            return false;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool ok = PrintOutput::print(printer, layout);
    QApplication::restoreOverrideCursor();
    if (!ok)
        MessageBoxes::warn(parent, 20481);
    return ok;
}

} // namespace EnvelopePrinting
