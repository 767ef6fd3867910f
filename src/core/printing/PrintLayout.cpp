/*
 * Builds the items a page is made of and looks up text items on a finished page. Each maker starts
 * from a default item and sets its kind and the fields that kind uses; the others keep their
 * defaults. The kind decides later how the renderer reads the item, so the two must be changed
 * together.
 */
#include "printing/PrintLayout.h"

LayoutItem LayoutItem::makeText(const QPointF& anchor, const QString& text, const PrintFont& font,
                            int alignment, qreal width, qreal height, bool opaque)
{
    LayoutItem item;
    item.kind = Text;
    item.anchor = anchor;
    item.alignment = alignment;
    item.text = text;
    item.font = font;
    item.opaque = opaque;
    // The anchor stays as given and only the box moves: at x 100 with width 30 the box starts at
    // 85 when centred, at 70 when right-aligned.
    qreal left = anchor.x();
    if (alignment == Centre)
        left -= width / 2;
    else if (alignment == Right)
        left -= width;
    item.rect = QRectF(left, anchor.y(), width, height);
    return item;
}

LayoutItem LayoutItem::makePicture(const QRectF& rect, const CImage& image, int flags)
{
    LayoutItem item;
    item.kind = Image;
    item.rect = rect;
    item.image = image;
    item.drawFlags = flags;
    return item;
}

LayoutItem LayoutItem::makeIcon(const QRectF& rect, int id)
{
    LayoutItem item;
    item.kind = Icon;
    item.rect = rect;
    item.iconId = id;
    return item;
}

LayoutItem LayoutItem::makeLine(const QPointF& from, const QPointF& to)
{
    LayoutItem item;
    item.kind = Line;
    // The points are stored as corners without being put in order, so a line from x 10 to x 5 has
    // width -5 and keeps its direction.
    item.rect = QRectF(from, to);
    return item;
}

LayoutItem LayoutItem::makeFill(const QRectF& rect, const QColor& colour)
{
    LayoutItem item;
    item.kind = Fill;
    item.rect = rect;
    item.colour = colour;
    return item;
}

LayoutItem LayoutItem::makeRichText(const QRectF& rect, const std::shared_ptr<const PrintedRichText>& text,
                                    qreal sliceTop)
{
    LayoutItem item;
    item.kind = RichText;
    item.rect = rect;
    // Only the pointer is copied, so slices on several pages share one document and keep it alive.
    item.richText = text;
    item.sliceTop = sliceTop;
    return item;
}

QList<LayoutItem> LayoutPage::texts(const QString& text) const
{
    QList<LayoutItem> found;
    for (const LayoutItem& item : items) {
        // The match is exact and case-sensitive, and the result holds copies that outlive the
        // page.
        if (item.kind == LayoutItem::Text && item.text == text)
            found.append(item);
    }
    return found;
}

const LayoutItem* LayoutPage::findText(const QString& prefix) const
{
    for (const LayoutItem& item : items) {
        if (item.kind == LayoutItem::Text && item.text.startsWith(prefix))
            return &item;
    }
    return nullptr;
}
