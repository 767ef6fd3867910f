/*
 * Scales the recorded rectangles by the ratio of the panel's size to the base size, each axis on
 * its own.
 */
#include "shell/ProportionalLayout.h"

#include <QWidget>

void ProportionalLayout::add(QWidget* widget, const QRect& rect, bool oneLine)
{
    m_items.append({widget, rect, oneLine});
    widget->setGeometry(rect);
}

QRect ProportionalLayout::rectFor(const QRect& r, bool oneLine, const QSize& size) const
{
    // Without a base size there is nothing to divide by, so the designed rectangle stands.
    if (m_base.isEmpty())
        return r;
    const double fx = double(size.width()) / m_base.width();
    const double fy = double(size.height()) / m_base.height();
    // The casts drop the fraction: with a base 400 wide and a panel 600 wide, x 11 gives 16.5 and
    // so 16.
    const int x = int(r.x() * fx);
    const int y = int(r.y() * fy);
    const int w = int(r.width() * fx);
    const int h = oneLine && m_lineHeight > 0 ? m_lineHeight : int(r.height() * fy);
    return {x, y, w, h};
}

void ProportionalLayout::apply(const QSize& size) const
{
    for (const auto& item : m_items)
        item.widget->setGeometry(rectFor(item.rect, item.oneLine, size));
}
