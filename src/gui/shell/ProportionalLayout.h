#pragma once

#include <QList>
#include <QRect>
#include <QSize>

class QWidget;

// Keeps the window's controls where they were designed, in proportion: every control recorded
// with its rectangle at creation moves and grows with the panel, except that one-line fields
// keep the line height.
class ProportionalLayout
{
public:
    void setBaseSize(const QSize& size) { m_base = size; }
    QSize baseSize() const { return m_base; }
    void setLineHeight(int height) { m_lineHeight = height; }
    int lineHeight() const { return m_lineHeight; }

    void add(QWidget* widget, const QRect& rect, bool oneLine = false);
    void apply(const QSize& size) const;
    // The rectangle a control gets for this panel size.
    QRect rectFor(const QRect& designed, bool oneLine, const QSize& size) const;

private:
    struct Item
    {
        QWidget* widget;
        QRect rect;
        bool oneLine;
    };
    QList<Item> m_items;
    QSize m_base;
    int m_lineHeight = 0;
};
