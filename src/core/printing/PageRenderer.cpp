/*
 * Paints laid-out pages through QPainter. writePdf opens the output and sets up a PDF writer,
 * render runs one painter over the device's pages, and paintPage scales the painter and draws the
 * items in list order. Positions arrive in millimetres and are turned into finer units before
 * drawing; the scale turns those into device pixels.
 */
#include "printing/PageRenderer.h"

#include "data/SafeSave.h"
#include "printing/PrintedRichText.h"
#include "printing/TextMeasurer.h"

#include <QFontMetricsF>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>

namespace {

// Used both to enlarge positions and in the painter's scale, where it cancels out; the two uses
// must agree.
constexpr qreal kUnits = FontMetricsMeasurer::UnitsPerMm;

QRectF units(const QRectF& mm)
{
    return QRectF(mm.x() * kUnits, mm.y() * kUnits, mm.width() * kUnits, mm.height() * kUnits);
}

void paintText(QPainter& painter, const LayoutItem& item)
{
    const QFont font = FontMetricsMeasurer::renderFont(item.font);
    const QFontMetricsF fm(font);
    // Measured again with the font that is drawn, so centred and right-aligned text sits on its
    // anchor by its painted width, not by the width stored in rect.
    const qreal width = fm.horizontalAdvance(item.text);
    qreal x = item.anchor.x() * kUnits;
    if (item.alignment == LayoutItem::Centre)
        x -= width / 2;
    else if (item.alignment == LayoutItem::Right)
        x -= width;
    const qreal top = item.anchor.y() * kUnits;
    // The white box must be painted before the text, or it would hide it.
    if (item.opaque && width > 0)
        painter.fillRect(QRectF(x, top, width, fm.ascent() + fm.descent()), Qt::white);
    painter.setFont(font);
    painter.setPen(item.font.color());
    // drawText places the baseline while the anchor is the top of the line, hence the added
    // ascent.
    painter.drawText(QPointF(x, top + fm.ascent()), item.text);
}

} // namespace

namespace PageRenderer {

void paintPage(QPainter& painter, const LayoutPage& page, qreal dpiX, qreal dpiY, const IconPainter& icons)
{
    // The same painter serves all pages of a job; without save and restore the scales would
    // multiply from page to page.
    painter.save();
    // At 600 dpi an item at 25.4 mm lies at 25.4 * kUnits, which this scale brings to pixel 600.
    painter.scale(dpiX / 25.4 / kUnits, dpiY / 25.4 / kUnits);
    for (const LayoutItem& item : page.items) {
        switch (item.kind) {
        case LayoutItem::Text:
            paintText(painter, item);
            break;
        case LayoutItem::Image:
            item.image.Draw(painter, units(item.rect).toAlignedRect(), item.drawFlags);
            break;
        case LayoutItem::Icon:
            if (icons)
                icons(painter, units(item.rect), item.iconId);
            break;
        case LayoutItem::Line: {
            QPen pen(Qt::black);
            pen.setWidthF(0.2 * kUnits);
            painter.setPen(pen);
            const QRectF r = units(item.rect);
            // A line running left or up has a rect of negative width or height; its two corners
            // are still the two ends.
            painter.drawLine(r.topLeft(), r.bottomRight());
            break;
        }
        case LayoutItem::Fill:
            painter.fillRect(units(item.rect), item.colour);
            break;
        case LayoutItem::RichText:
            if (item.richText) {
                const QRectF r = units(item.rect);
                // The corner is in painter units but the slice bounds stay in millimetres of the
                // document: sliceTop 100 and a height of 50 paint the part from 100 to 150.
                item.richText->paint(painter, r.topLeft(), item.sliceTop, item.sliceTop + item.rect.height());
            }
            break;
        }
    }
    painter.restore();
}

bool render(const PrintLayout& layout, QPagedPaintDevice& device, const IconPainter& icons)
{
    QPainter painter;
    if (!painter.begin(&device))
        return false;
    for (qsizetype i = 0; i < layout.pages.size(); ++i) {
        // The device already has its first page when painting begins, so a new one is asked for
        // only from the second on; otherwise the job would start with a blank page.
        if (i > 0 && !device.newPage()) {
            painter.end();
            return false;
        }
        paintPage(painter, layout.pages[i], device.logicalDpiX(), device.logicalDpiY(), icons);
    }
    return painter.end();
}

bool writePdf(const PrintLayout& layout, const QString& path, const QPageLayout& pageLayout,
              QString* error, const IconPainter& icons)
{
    SafeSave file(path);
    if (!file.open()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    {
        // The writer does not look at what its writes return; the save does, at commit.
        QPdfWriter writer(&file.device());
        writer.setCreator(QStringLiteral("Zorvik"));
        writer.setTitle(layout.jobName);
        writer.setResolution(1200);
        // The page layout and the resolution are set before render begins painting, since the
        // first page takes its size from them and paintPage gets its scale from the device.
        if (!writer.setPageLayout(pageLayout)) {
            if (error)
                *error = QStringLiteral("invalid page layout");
            file.cancel();
            return false;
        }
        if (!render(layout, writer, icons)) {
            if (error)
                *error = QStringLiteral("cannot paint the PDF");
            file.cancel();
            return false;
        }
    }
    // The writer's scope has closed by now, so the PDF is finished before the file is committed.
    // The failure paths above cancel instead.
    if (!file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

} // namespace PageRenderer
