#pragma once

#include "printing/PrintLayout.h"

#include <QPageLayout>
#include <QString>
#include <functional>

class QPainter;
class QPrinter;
class QWidget;

// Where a print goes: a printer (CUPS), the preview window, or a PDF file. The pages are laid
// out for the page they go on, so the caller gives a function that lays them out for a
// printable area.
namespace PrintOutput {

// printableMm: the printable area; dpiX, dpiY: the device's resolution.
using LayoutFunction = std::function<PrintLayout(const QSizeF& printableMm, int dpiX, int dpiY)>;

// The phone and address type pictures of the program, for the printed lists.
void paintIcon(QPainter& painter, const QRectF& square, int iconId);

// Lays out for the printer's printable area and prints. False when the printer cannot be
// opened.
bool print(QPrinter& printer, const LayoutFunction& layout);
// The preview window on the printer's page; its print button prints.
void preview(QWidget* parent, QPrinter& printer, const LayoutFunction& layout);
// A PDF of the pages for that page layout (the whole page printable unless it has margins).
bool writePdf(const QString& path, const QPageLayout& page, const LayoutFunction& layout, QString* error = nullptr);

enum class Target { Printer, Preview, Pdf };

// A document print (contact sheet, memo list) on the application's current printer: the print
// dialog first (cancel ends), the preview, or a PDF of the current printer's paper with the
// whole page printable. Without any printer the print goes to a PDF. pdfPath empty asks.
bool run(QWidget* parent, const LayoutFunction& layout, Target target, const QString& docName,
         const QString& pdfPath = {});

// The page that documents (contact sheets, selection lists) start from: the printer's default
// paper, upright, until the user chooses another one in a document's print dialog or in the
// printer set-up. Envelope jobs put their own paper on the shared printer and never change it.
QPageLayout documentPageLayout();
void setDocumentPageLayout(const QPageLayout& page);
// The printer set-up dialog on the application's printer with the documents' page; false when
// cancelled.
bool setUpDocumentPage(QWidget* parent);

// Asks for a PDF file to write; empty when cancelled.
QString askPdfPath(QWidget* parent, const QString& suggestedName);
// True when the print service knows at least one printer.
bool printersAvailable();
// Shows text 20480 with the error.
void reportPdfError(QWidget* parent, const QString& error);

// The Qt filter of a filter text of the string table ("Text|*.x|Text|*.*|").
QString qtFilter(const QString& pipeFilter);

} // namespace PrintOutput
