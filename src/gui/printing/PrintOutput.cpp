/*
 * Carries pages from a layout function to a printer, a preview or a PDF file. The function
 * receives the printable size in millimetres and the resolution, and the PrintLayout it returns is
 * drawn by PageRenderer with paintIcon() for the icons. run() is the complete path for documents,
 * including dialogs and error messages. It works on the printer shared with the envelopes, so the
 * documents' own page is remembered in documentPage(), put on the printer before each use and read
 * back after the user has changed it.
 */
#include "printing/PrintOutput.h"

#include "app/StringTable.h"
#include "common/MessageBoxes.h"
#include "common/ModalGuard.h"
#include "printing/EnvelopeFormatsStore.h"
#include "printing/PageRenderer.h"

#include <QApplication>
#include <QPrintDialog>

#include <QFileDialog>
#include <QFileInfo>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QSvgRenderer>

// Stands outside the namespace because Q_INIT_RESOURCE cannot be used inside one.
static void initPrintingIcons()
{
    Q_INIT_RESOURCE(icons);
}

namespace PrintOutput {

// Ids 200 to 208 are phone icons and 250 to 254 address icons: 203 gives "ph-mobile", 251 gives
// "ad-home". Any other id draws nothing.
void paintIcon(QPainter& painter, const QRectF& square, int iconId)
{
    static const char* const phones[] = {"ph-generic", "ph-home", "ph-work", "ph-mobile", "ph-pager",
                                         "ph-fax", "ph-answering", "ph-server", "ph-command"};
    static const char* const addresses[] = {"ad-postal", "ad-home", "ad-work", "ad-email", "ad-web"};
    const char* name = nullptr;
    if (iconId >= 200 && iconId < 209)
        name = phones[iconId - 200];
    else if (iconId >= 250 && iconId < 255)
        name = addresses[iconId - 250];
    if (!name)
        return;
    initPrintingIcons();
    QSvgRenderer renderer(QStringLiteral(":/icons/%1.svg").arg(QLatin1StringView(name)));
    if (!renderer.isValid())
        return;
    // Fitted into the square with its proportions kept, centred.
    QSizeF size = renderer.defaultSize();
    // An SVG without a size of its own fills the square.
    if (size.isEmpty())
        size = square.size();
    // A 48 x 24 icon in a 10 x 10 square becomes 10 x 5, then is centred.
    size.scale(square.size(), Qt::KeepAspectRatio);
    QRectF target(QPointF(), size);
    target.moveCenter(square.center());
    renderer.render(&painter, target);
}

// Measures the printer's page at the time of the call, margins excluded, so a page changed in the
// preview gives a new layout at the next paint.
static PrintLayout layoutFor(QPrinter& printer, const LayoutFunction& layout)
{
    const QSizeF printable = printer.pageLayout().paintRect(QPageLayout::Millimeter).size();
    return layout(printable, printer.resolution(), printer.resolution());
}

bool print(QPrinter& printer, const LayoutFunction& layout)
{
    const PrintLayout pages = layoutFor(printer, layout);
    // A name set by the caller wins over the layout's job name.
    if (printer.docName().isEmpty())
        printer.setDocName(pages.jobName);
    return PageRenderer::render(pages, printer, &paintIcon);
}

void preview(QWidget* parent, QPrinter& printer, const LayoutFunction& layout)
{
    QPrintPreviewDialog dialog(&printer, parent);
    dialog.setObjectName(QStringLiteral("PrintPreview"));
    // The dialog asks for the pages again whenever it has to redraw them. Holding the layout by
    // reference works because exec() does not return before the dialog is closed.
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog,
                     [&layout](QPrinter* p) { print(*p, layout); });
    ModalGuard::exec(dialog);
}

bool writePdf(const QString& path, const QPageLayout& page, const LayoutFunction& layout, QString* error)
{
    // The PDF is written at 1200 dots per inch.
    const PrintLayout pages = layout(page.paintRect(QPageLayout::Millimeter).size(), 1200, 1200);
    return PageRenderer::writePdf(pages, path, page, error, &paintIcon);
}

// Turns text and pattern pairs into Qt's form: "PDF|*.pdf|All|*.*|" becomes "PDF (*.pdf);;All
// (*.*)". A text that already has a parenthesis is kept as it is, and a last text without a
// pattern is dropped.
QString qtFilter(const QString& pipeFilter)
{
    const QStringList parts = pipeFilter.split(QLatin1Char('|'), Qt::SkipEmptyParts);
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString text = parts[i];
        if (!text.contains(QLatin1Char('(')))
            text += QStringLiteral(" (") + parts[i + 1] + QLatin1Char(')');
        filters.append(text);
    }
    return filters.join(QStringLiteral(";;"));
}

QString askPdfPath(QWidget* parent, const QString& suggestedName)
{
    // The title is the "PDF..." button's text without its mnemonic and its dots.
    QString title = StringTable::text(20442);
    title.remove(QLatin1Char('&'));
    if (title.endsWith(QStringLiteral("...")))
        title.chop(3);
    QString path = QFileDialog::getSaveFileName(parent, title.trimmed(), suggestedName,
                                                qtFilter(StringTable::text(20479)));
    // Only a name without any suffix is completed: "sheet" becomes "sheet.pdf", while "sheet.PDF"
    // and "sheet.txt" stay.
    if (!path.isEmpty() && !path.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive)
        && QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".pdf");
    return path;
}

bool printersAvailable()
{
    return !QPrinterInfo::availablePrinterNames().isEmpty();
}

// Returns a reference so that setDocumentPageLayout() can assign to the same object. It is set up
// on first use and lasts until the program ends; nothing here stores it.
static QPageLayout& documentPage()
{
    // The printer's own first page: its default paper, upright.
    static QPageLayout page = [] {
        QPrinter fresh(QPrinter::HighResolution);
        QPageLayout layout = fresh.pageLayout();
        layout.setOrientation(QPageLayout::Portrait);
        return layout;
    }();
    return page;
}

QPageLayout documentPageLayout()
{
    return documentPage();
}

void setDocumentPageLayout(const QPageLayout& page)
{
    // An invalid layout is ignored and the last good page stays.
    if (page.isValid())
        documentPage() = page;
}

bool setUpDocumentPage(QWidget* parent)
{
    QPrinter& printer = EnvelopeFormatsStore::currentPrinter();
    // Without this the dialog would open on whatever page the last envelope left on the shared
    // printer.
    printer.setPageLayout(documentPage());
    QPageSetupDialog dialog(&printer, parent);
    if (ModalGuard::exec(dialog) != QDialog::Accepted)
        return false;
    setDocumentPageLayout(printer.pageLayout());
    return true;
}

bool run(QWidget* parent, const LayoutFunction& layout, Target target, const QString& docName,
         const QString& pdfPath)
{
    QPrinter& printer = EnvelopeFormatsStore::currentPrinter();
    // The printer is shared with the envelopes, which put their own paper on it: a document
    // starts from the page of the documents.
    printer.setPageLayout(documentPage());
    if (target == Target::Printer && !printersAvailable()) {
        MessageBoxes::inform(parent, 20478);
        target = Target::Pdf;
    }
    if (target == Target::Pdf) {
        const QString path = pdfPath.isEmpty() ? askPdfPath(parent, docName + QStringLiteral(".pdf")) : pdfPath;
        if (path.isEmpty())
            return false;
        const QPageLayout current = documentPage();
        // Same paper and orientation but no margins, so the layout function gets the full sheet:
        // 210 x 297 mm for upright A4.
        const QPageLayout page(current.pageSize(), current.orientation(), QMarginsF(), QPageLayout::Millimeter);
        QString error;
        QApplication::setOverrideCursor(Qt::WaitCursor);
        const bool ok = writePdf(path, page, layout, &error);
        QApplication::restoreOverrideCursor();
        if (!ok)
            reportPdfError(parent, error);
        return ok;
    }
    // Set before printing or previewing, so that print() does not fall back on the layout's job
    // name.
    printer.setDocName(docName);
    if (target == Target::Preview) {
        preview(parent, printer, layout);
        // The preview's page set-up is the user's choice for the next documents.
        setDocumentPageLayout(printer.pageLayout());
        return true;
    }
    QPrintDialog dialog(&printer, parent);
    // The layout is printed whole, so the dialog offers no page range or selection; printing to a
    // file is switched off too, as PDF has its own target.
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
    dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
    dialog.setOption(QAbstractPrintDialog::PrintToFile, false);
    if (ModalGuard::exec(dialog) != QDialog::Accepted)
        return false;
    // Kept before the print starts, so the chosen page is remembered even if printing fails.
    setDocumentPageLayout(printer.pageLayout());
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool ok = print(printer, layout);
    QApplication::restoreOverrideCursor();
    if (!ok)
        MessageBoxes::warn(parent, 20481);
    return ok;
}

void reportPdfError(QWidget* parent, const QString& error)
{
    MessageBoxes::Box box = MessageBoxes::numbered(20480, MessageBoxes::Icon::Warning);
    // The numbered message has a place marker, which receives the error text.
    box.text = box.text.arg(error);
    MessageBoxes::exec(parent, box);
}

} // namespace PrintOutput
