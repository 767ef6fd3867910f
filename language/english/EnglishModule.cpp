// The English language module: every text of the program in English, and the picture of the
// language dialog.
#include "language/LanguageModuleAbi.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPolygon>

// Lets a host program identify this module, learn its language and fetch its texts and one
// picture, all through four exported C functions. The texts are passed straight on from
// englishTexts, while the picture is painted on the first request, encoded as PNG in memory and
// kept from then on.
#define ZORVIK_EXPORT extern "C" __attribute__((visibility("default")))

const ZorvikLanguageText* englishTexts(int* count);

namespace {

// The Union Jack, simplified to what 18 x 12 pixels can show.
void drawFlag(QPainter& painter, const QRect& area)
{
    painter.save();
    painter.setClipRect(area);
    painter.fillRect(area, QColor(1, 33, 105));
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::white, 3));
    // A QRect's bottomRight is its last pixel inside: for the area at (4, 3) of 18 x 12 it is (21,
    // 14), so one is added to reach the outer corner (22, 15).
    painter.drawLine(area.topLeft(), area.bottomRight() + QPoint(1, 1));
    painter.drawLine(area.bottomLeft() + QPoint(0, 1), area.topRight() + QPoint(1, 0));
    painter.setPen(QPen(QColor(200, 16, 46), 1));
    painter.drawLine(area.topLeft(), area.bottomRight() + QPoint(1, 1));
    painter.drawLine(area.bottomLeft() + QPoint(0, 1), area.topRight() + QPoint(1, 0));
    painter.setRenderHint(QPainter::Antialiasing, false);
    const QPoint c = area.center();
    // Both white bands go down before the red ones, or the white upright would cut the red bar.
    // With the centre at (12, 8), white covers rows 6 to 10 and red rows 7 to 9.
    painter.fillRect(QRect(area.left(), c.y() - 2, area.width(), 5), Qt::white);
    painter.fillRect(QRect(c.x() - 2, area.top(), 5, area.height()), Qt::white);
    painter.fillRect(QRect(area.left(), c.y() - 1, area.width(), 3), QColor(200, 16, 46));
    painter.fillRect(QRect(c.x() - 1, area.top(), 3, area.height()), QColor(200, 16, 46));
    painter.restore();
    painter.setPen(Qt::darkGray);
    // A one-pixel pen draws a rectangle one pixel wider and higher than its size, hence the -1.
    painter.drawRect(area.adjusted(0, 0, -1, -1));
}

QByteArray picture()
{
    QImage image(200, 18, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    drawFlag(painter, QRect(4, 3, 18, 12));
    // Text needs the fonts of a graphical application; a program without one gets the flag alone.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        painter.setPen(Qt::black);
        painter.drawText(QRect(28, 0, 170, 18), Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("English"));
    }
    painter.end();
    QByteArray png;
    QBuffer buffer(&png);
    if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG"))
        return {};
    return png;
}

} // namespace

ZORVIK_EXPORT const char* GetModuleKey()
{
    return ZORVIK_LANGUAGE_MODULE_KEY;
}

ZORVIK_EXPORT const char* GetLanguage()
{
    return "English";
}

ZORVIK_EXPORT const ZorvikLanguageText* GetTexts(int* count)
{
    return englishTexts(count);
}

ZORVIK_EXPORT const unsigned char* GetPicture(int id, int* size)
{
    if (id != 127)
        return nullptr;
    // Being static, the bytes stay valid after the return, and later calls get the first result
    // even if it was made without the text.
    static const QByteArray png = picture();
    *size = static_cast<int>(png.size());
    return reinterpret_cast<const unsigned char*>(png.constData());
}
