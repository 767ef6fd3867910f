#pragma once

#include <QStyledItemDelegate>

// Draws the cells of a column list: text on one line with the column's alignment, cut with an
// ellipsis; pictures centred; grey separator lines.
class GfxItemDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit GfxItemDelegate(int rowHeight, QObject* parent = nullptr);
    void setRowHeight(int height) { m_rowHeight = height; }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    static constexpr int TextMargin = 3;

private:
    int m_rowHeight;
};
