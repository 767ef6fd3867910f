#include "printing/PrintedRichText.h"

#include "printing/TextMeasurer.h"
#include "richtext/DossierText.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include <algorithm>

namespace {

constexpr qreal kUnits = FontMetricsMeasurer::UnitsPerMm;
// Positions come from 1/64 fixed-point figures; anything closer than this is the same place.
constexpr qreal kSlack = 1e-6;

} // namespace

PrintedRichText::PrintedRichText(const QString& stored, qreal widthMm, qreal maxHeightMm)
    : m_width(widthMm)
    , m_device(1, 1, QImage::Format_RGB32)
    , m_document(std::make_unique<QTextDocument>())
{
    // A device of kUnits dots per millimetre: fonts, indents and images take their printed size
    // in these units.
    m_device.setDotsPerMeterX(qRound(kUnits * 1000));
    m_device.setDotsPerMeterY(qRound(kUnits * 1000));
    DossierText::show(*m_document, stored);
    m_document->documentLayout()->setPaintDevice(&m_device);
    m_document->setDocumentMargin(0);
    m_document->setTextWidth(qMax<qreal>(1, widthMm * kUnits));

    struct Line
    {
        qreal top;
        qreal bottom;
        QString text;
    };
    QList<Line> lines;
    const QAbstractTextDocumentLayout* layout = m_document->documentLayout();
    // The document is laid out block by block as far as it is asked for: once a block starts
    // below the height wanted, the rest is neither laid out nor kept.
    const qreal limit = maxHeightMm > 0 ? maxHeightMm * kUnits : -1;
    for (QTextBlock block = m_document->begin(); block.isValid(); block = block.next()) {
        const QTextLayout* tl = block.layout();
        if (!tl || !block.isVisible())
            continue;
        const QRectF bounds = layout->blockBoundingRect(block);
        if (limit > 0 && bounds.top() > limit) {
            m_complete = false;
            break;
        }
        const qreal y0 = bounds.top();
        for (int i = 0; i < tl->lineCount(); ++i) {
            const QTextLine line = tl->lineAt(i);
            const QString text = block.text().mid(line.textStart(), line.textLength());
            lines.append({(y0 + line.y()) / kUnits, (y0 + line.y() + line.height()) / kUnits, text});
        }
    }
    std::stable_sort(lines.begin(), lines.end(), [](const Line& a, const Line& b) { return a.top < b.top; });
    for (const Line& line : lines) {
        if (!m_bands.isEmpty() && line.top < m_bands.last().bottom - kSlack) {
            Band& band = m_bands.last();
            band.bottom = qMax(band.bottom, line.bottom);
            band.text += QLatin1Char('\n') + line.text;
        } else {
            m_bands.append({line.top, line.bottom, line.text});
        }
    }
}

PrintedRichText::~PrintedRichText() = default;

QList<PrintedRichText::Band>::const_iterator PrintedRichText::firstBandBelow(qreal y) const
{
    // The bands do not overlap, so their bottoms grow with their tops: each page finds its first
    // line at once instead of walking from the document's top.
    return std::partition_point(m_bands.cbegin(), m_bands.cend(),
                                [y](const Band& band) { return band.bottom <= y + kSlack; });
}

qreal PrintedRichText::sliceEnd(qreal from, qreal room) const
{
    qreal end = -1;
    for (auto it = firstBandBelow(from); it != m_bands.cend(); ++it) {
        if (it->bottom - from > room + kSlack)
            break;
        end = it->bottom;
    }
    return end;
}

qreal PrintedRichText::nextStart(qreal end) const
{
    const auto it = firstBandBelow(end);
    return it == m_bands.cend() ? -1 : qMax(it->top, end);
}

QStringList PrintedRichText::linesBetween(qreal from, qreal to) const
{
    QStringList found;
    for (const Band& band : m_bands) {
        if (band.top >= from - kSlack && band.bottom <= to + kSlack)
            found.append(band.text.split(QLatin1Char('\n')));
    }
    return found;
}

void PrintedRichText::paint(QPainter& painter, const QPointF& origin, qreal from, qreal to) const
{
    painter.save();
    painter.translate(origin.x(), origin.y() - from * kUnits);
    // Only the page's part of the lines; bullets and overhangs may reach left and right of the width.
    const qreal width = m_width * kUnits;
    const QRectF clip(-width, from * kUnits, 3 * width, (to - from) * kUnits);
    painter.setClipRect(clip, Qt::IntersectClip);
    QAbstractTextDocumentLayout::PaintContext context;
    context.clip = clip;
    context.palette.setColor(QPalette::Text, Qt::black);
    m_document->documentLayout()->draw(&painter, context);
    painter.restore();
}
