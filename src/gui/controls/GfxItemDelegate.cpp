/*
 * Paints each cell of the list entirely by itself: background, then an icon or a line of text,
 * then the separators. The model's ImageRole decides between picture and text, and the row height
 * comes from the delegate rather than from the content.
 */
#include "controls/GfxItemDelegate.h"

#include "controls/GfxListModel.h"

#include <QApplication>
#include <QIcon>
#include <QPainter>

GfxItemDelegate::GfxItemDelegate(int rowHeight, QObject* parent)
    : QStyledItemDelegate(parent)
    , m_rowHeight(rowHeight)
{
}

void GfxItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const QRect r = option.rect;
    const bool selected = (option.state & QStyle::State_Selected) != 0;
    const QPalette& pal = option.palette;
    painter->save();
    painter->fillRect(r, selected ? pal.brush(QPalette::Highlight) : pal.brush(QPalette::Base));

    const QVariant image = index.data(GfxListModel::ImageRole);
    // A valid value marks an image cell even if its icon is null; such a cell stays blank and does
    // not fall back to text.
    if (image.isValid()) {
        const QIcon icon = image.value<QIcon>();
        if (!icon.isNull()) {
            // At most 16 pixels, less in a smaller cell. In a 40 by 18 cell the side is 16, offset
            // by 12 and 1.
            const int side = std::min({16, r.width(), r.height()});
            const QRect target(r.x() + (r.width() - side) / 2, r.y() + (r.height() - side) / 2, side, side);
            icon.paint(painter, target);
        }
    } else {
        const QString text = index.data(Qt::DisplayRole).toString();
        if (!text.isEmpty()) {
            const QRect textRect = r.adjusted(TextMargin, 0, -TextMargin, 0);
            const int align = index.data(Qt::TextAlignmentRole).toInt();
            // Measured against the width inside the margins, so the ellipsis stays clear of the
            // separator.
            const QString shown = option.fontMetrics.elidedText(text, Qt::ElideRight, textRect.width());
            painter->setPen(selected ? pal.color(QPalette::HighlightedText) : pal.color(QPalette::Text));
            painter->drawText(textRect, align | Qt::TextSingleLine, shown);
        }
    }
    // Separator lines: a dark and a light grey, as the list always had them.
    painter->setPen(QColor(192, 192, 192));
    painter->drawLine(r.bottomLeft(), r.bottomRight());
    painter->setPen(QColor(128, 128, 128));
    if (r.width() > 0)
        painter->drawLine(r.topRight(), r.bottomRight());
    painter->restore();
}

QSize GfxItemDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    // Only the height is replaced; the width remains the base class's hint.
    size.setHeight(m_rowHeight);
    return size;
}
