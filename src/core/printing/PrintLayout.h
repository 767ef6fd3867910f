#pragma once

#include "images/CImage.h"
#include "printing/PrintFont.h"

#include <QColor>
#include <QLineF>
#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <memory>

class PrintedRichText;

// One thing drawn on a page. Every position is in millimetres from the top-left corner of the
// printable area, x to the right and y downwards.
struct LayoutItem
{
    enum Kind { Text, Image, Icon, Line, Fill, RichText };
    enum Alignment { Left = 0, Centre = 1, Right = 2 };

    Kind kind = Text;
    // Text: anchor = the top of the line at its left end, centre or right end (by alignment);
    // rect = the box the text covers as measured when the page was laid out.
    QPointF anchor;
    int alignment = Left;
    QString text;
    PrintFont font;
    bool opaque = false; // the text hides what lies beneath it
    // Image, icon, fill: the rectangle; line: from the top-left to the bottom-right corner.
    QRectF rect;
    CImage image;
    int drawFlags = 0;
    int iconId = 0;      // 200 + phone type, 250 + address type
    QColor colour = Qt::white;
    // Rich text: the part of the document from sliceTop (mm from its top) that rect's height
    // holds, drawn with its top-left corner at rect's. The slices of one document share it.
    std::shared_ptr<const PrintedRichText> richText;
    qreal sliceTop = 0;

    static LayoutItem makeText(const QPointF& anchor, const QString& text, const PrintFont& font,
                               int alignment, qreal width, qreal height, bool opaque = false);
    static LayoutItem makePicture(const QRectF& rect, const CImage& image, int flags);
    static LayoutItem makeIcon(const QRectF& rect, int id);
    static LayoutItem makeLine(const QPointF& from, const QPointF& to);
    static LayoutItem makeFill(const QRectF& rect, const QColor& colour = Qt::white);
    static LayoutItem makeRichText(const QRectF& rect, const std::shared_ptr<const PrintedRichText>& text,
                                   qreal sliceTop);
};

struct LayoutPage
{
    QList<LayoutItem> items;

    // The text items whose text equals text, in drawing order.
    QList<LayoutItem> texts(const QString& text) const;
    // The first text item starting with prefix; nullptr when none.
    const LayoutItem* findText(const QString& prefix) const;
};

// The pages of one print job, laid out for a printable area of a given size.
struct PrintLayout
{
    QString jobName;
    QSizeF printableMm;
    QList<LayoutPage> pages;
};
