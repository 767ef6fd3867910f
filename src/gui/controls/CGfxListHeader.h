#pragma once

#include <QHeaderView>
#include <QPixmap>

// The header of a column list: draws the sort arrow, refuses to resize fixed columns, and lets
// the user drag an item to a new place, marking the insertion point with a red triangle.
class CGfxListHeader : public QHeaderView
{
    Q_OBJECT
public:
    explicit CGfxListHeader(QWidget* parent = nullptr);

    // The header position the last right click was on, or -1.
    int menuSection() const { return m_menuSection; }
    bool isDragging() const { return m_dragging; }
    // The place a dragged item would be inserted at for this x, as a section index.
    int dropIndexAt(int x) const;

signals:
    // The user dragged the item at display position `from` to position `to`.
    void sectionDragged(int from, int to);
    void menuRequested(int section, const QPoint& globalPos);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    bool nearBorder(int x) const;
    void endDrag();

    int m_pressSection = -1;
    QPoint m_pressPos;
    bool m_dragging = false;
    int m_dragX = 0;
    int m_dropIndex = -1;
    QPixmap m_dragImage;
    int m_menuSection = -1;
};
