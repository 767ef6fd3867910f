/*
 * Turns a left press on a column title into a drag of its own, while presses near a resizable
 * border go to QHeaderView for resizing. A press stores the section, a move past the platform's
 * drag distance starts the drag, and the release works out the target and emits sectionDragged.
 * The header never reorders itself: it only reports positions and leaves the move to whoever
 * handles the signal. Built-in section moving is off, so a section's index is also its display
 * position.
 */
#include "controls/CGfxListHeader.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPolygon>

CGfxListHeader::CGfxListHeader(QWidget* parent)
    : QHeaderView(Qt::Horizontal, parent)
{
    setSectionsMovable(false);
    setSectionsClickable(false);
    setHighlightSections(false);
    setStretchLastSection(false);
    setSortIndicatorShown(false);
    setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // Lets a section shrink to nothing; otherwise the style's minimum width would apply.
    setMinimumSectionSize(0);
}

bool CGfxListHeader::nearBorder(int x) const
{
    // One pixel wider than the style's grip. Fixed sections are left out, so a press beside their
    // right border can start a drag instead.
    const int grip = style()->pixelMetric(QStyle::PM_HeaderGripMargin, nullptr, this) + 1;
    for (int i = 0; i < count(); ++i) {
        const int right = sectionViewportPosition(i) + sectionSize(i);
        if (std::abs(x - right) <= grip && sectionResizeMode(i) != QHeaderView::Fixed)
            return true;
    }
    return false;
}

// A section's midpoint decides: with section 1 at 0 to 100 and section 2 at 100 to 160, x = 49
// gives 1 and x = 50 gives 2. Past the last midpoint the result is count(), meaning after the end.
int CGfxListHeader::dropIndexAt(int x) const
{
    // The empty first column never moves and nothing goes before it.
    for (int i = 1; i < count(); ++i) {
        const int left = sectionViewportPosition(i);
        if (x < left + sectionSize(i) / 2)
            return i;
    }
    return count();
}

void CGfxListHeader::mousePressEvent(QMouseEvent* event)
{
    const int x = event->position().toPoint().x();
    if (event->button() == Qt::LeftButton && !nearBorder(x)) {
        const int section = logicalIndexAt(x);
        // Excludes both the pinned first column and the -1 returned beyond the last section.
        if (section > 0) {
            m_pressSection = section;
            m_pressPos = event->position().toPoint();
            return;
        }
    }
    m_pressSection = -1;
    QHeaderView::mousePressEvent(event);
}

void CGfxListHeader::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    if (m_pressSection > 0 && (event->buttons() & Qt::LeftButton)) {
        if (!m_dragging && (pos - m_pressPos).manhattanLength() >= QApplication::startDragDistance()) {
            m_dragging = true;
            const QRect rect(sectionViewportPosition(m_pressSection), 0, sectionSize(m_pressSection), height());
            // The grab paints this header too, but m_dropIndex is still -1 and the image null, so
            // no drag marks get into the picture.
            m_dragImage = grab(rect);
        }
        if (m_dragging) {
            m_dragX = pos.x();
            m_dropIndex = dropIndexAt(pos.x());
            viewport()->update();
        }
        return;
    }
    QHeaderView::mouseMoveEvent(event);
}

void CGfxListHeader::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_pressSection > 0) {
        const int from = m_pressSection;
        const bool dragged = m_dragging;
        const int to = dragged ? dropIndexAt(event->position().toPoint().x()) : -1;
        // Resets the drag state before emitting, hence the local copies above.
        endDrag();
        // Dropping an item next to itself leaves it where it is.
        if (dragged && to != from && to != from + 1)
            emit sectionDragged(from, to > from ? to - 1 : to);
        return;
    }
    QHeaderView::mouseReleaseEvent(event);
}

void CGfxListHeader::endDrag()
{
    m_pressSection = -1;
    m_dragging = false;
    m_dropIndex = -1;
    m_dragImage = QPixmap();
    viewport()->update();
}

void CGfxListHeader::contextMenuEvent(QContextMenuEvent* event)
{
    m_menuSection = logicalIndexAt(event->pos());
    emit menuRequested(m_menuSection, event->globalPos());
}

void CGfxListHeader::paintEvent(QPaintEvent* event)
{
    QHeaderView::paintEvent(event);
    if (!m_dragging)
        return;
    QPainter painter(viewport());
    if (!m_dragImage.isNull()) {
        painter.setOpacity(0.6);
        painter.drawPixmap(m_dragX - m_dragImage.width() / 2, 0, m_dragImage);
        painter.setOpacity(1.0);
    }
    if (m_dropIndex >= 0) {
        // count() has no section of its own, so the mark goes to the last section's right edge.
        const int x = m_dropIndex < count() ? sectionViewportPosition(m_dropIndex)
                                            : sectionViewportPosition(count() - 1) + sectionSize(count() - 1);
        const int half = 5;
        QPolygon triangle;
        triangle << QPoint(x - half, 0) << QPoint(x + half, 0) << QPoint(x, half + 2);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(220, 0, 0));
        painter.drawPolygon(triangle);
        QPolygon bottom;
        bottom << QPoint(x - half, height()) << QPoint(x + half, height()) << QPoint(x, height() - half - 2);
        painter.drawPolygon(bottom);
    }
}
