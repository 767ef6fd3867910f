#pragma once

#include <QPageLayout>
#include <QStringList>

class CEnveloppe;
class QWidget;

// Printing envelopes with a format: the stored printer without a dialog, else the printer
// chosen in the print dialog; a preview; or a PDF file.
namespace EnvelopePrinting {

enum class Target { Printer, Preview, Pdf };

// The page of a PDF or a preview when the format has no usable stored printer: the envelope
// size its name gives, else the current printer's page.
QPageLayout pdfPage(const CEnveloppe& format);

// Each address as many pages as copies, in one job. For Pdf, pdfPath empty asks for a file.
// Returns false when nothing was printed (cancelled, or the output failed).
bool print(QWidget* parent, const CEnveloppe& format, const QString& header, const QStringList& addresses,
           int copies, Target target, const QString& pdfPath = {});

} // namespace EnvelopePrinting
