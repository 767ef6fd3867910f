/*
 * Paints a language's picture from scratch: white ground, flag or grey block, outline, then the
 * name. The language dialog uses it for French and for modules without a usable picture.
 */
#include "language/LanguagePicture.h"

#include "language/LanguageModule.h"

#include <QPainter>

namespace LanguagePicture {

QPixmap draw(const QString& name, Flag flag)
{
    QPixmap picture(LanguageModule::PictureWidth, LanguageModule::PictureHeight);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    const QRect area(4, 3, 18, 12);
    switch (flag) {
    case Flag::France:
        painter.fillRect(QRect(4, 3, 6, 12), QColor(0, 35, 149));
        painter.fillRect(QRect(10, 3, 6, 12), Qt::white);
        painter.fillRect(QRect(16, 3, 6, 12), QColor(237, 41, 57));
        break;
    case Flag::None:
        painter.fillRect(area, Qt::lightGray);
        break;
    }
    painter.setPen(Qt::darkGray);
    // drawRect() with a thin pen covers one pixel more than the rectangle's width and height, so
    // 17 x 11 outlines the 18 x 12 area exactly.
    painter.drawRect(area.adjusted(0, 0, -1, -1));
    painter.setPen(Qt::black);
    // The text starts 6 pixels right of the flag, which ends at x = 22, and stops 2 pixels short
    // of the right edge.
    painter.drawText(QRect(28, 0, LanguageModule::PictureWidth - 30, LanguageModule::PictureHeight),
                     Qt::AlignVCenter | Qt::AlignLeft, name);
    return picture;
}

} // namespace LanguagePicture
