#pragma once

#include "printing/PrintLayout.h"

#include <QPageLayout>
#include <functional>

class QPagedPaintDevice;
class QPainter;

// Paints laid-out pages onto a printer, a PDF writer or any paged device.
namespace PageRenderer {

// Draws the picture of a phone type (200 + type) or an address type (250 + type) into a square
// given in the painter's coordinates. Without one the squares stay empty.
using IconPainter = std::function<void(QPainter& painter, const QRectF& square, int iconId)>;

// One page on a painter whose origin is the top-left corner of the printable area; dpiX and dpiY
// are the device's resolution.
void paintPage(QPainter& painter, const LayoutPage& page, qreal dpiX, qreal dpiY,
               const IconPainter& icons = {});

// Every page, a new device page between two. False when the device cannot be painted on.
bool render(const PrintLayout& layout, QPagedPaintDevice& device, const IconPainter& icons = {});

// A PDF of the pages, written safely (a temporary file renamed over the old one).
bool writePdf(const PrintLayout& layout, const QString& path, const QPageLayout& pageLayout,
              QString* error = nullptr, const IconPainter& icons = {});

} // namespace PageRenderer
