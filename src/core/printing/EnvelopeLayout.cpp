/*
 * Turns an envelope format and address texts into pages of items placed in millimetres; nothing is
 * painted here. layout asks page for one page per address, page hands the header and the address
 * to textItems, and textItems splits them with lines and takes sizes from the measurer.
 * mailingAddresses composes address blocks in the form layout accepts, so it runs before it in a
 * mailing. pageSizeFromName stands apart and works from the format's name alone. No state is kept
 * between calls.
 */
#include "printing/EnvelopeLayout.h"

#include "app/StringTable.h"
#include "data/CAbonne.h"
#include "interchange/CountryLookup.h"
#include "printing/AddressComposer.h"
#include "printing/CEnveloppe.h"
#include "printing/TextMeasurer.h"

#include <QRegularExpression>

namespace EnvelopeLayout {

// "\r\nA\r\n\r\nB" gives "", "A", "B": the first pass finds a break at once and appends the empty
// text, later passes start after a whole run of breaks. An empty text gives no lines.
QStringList lines(const QString& text)
{
    QStringList out;
    const auto isBreak = [](QChar c) { return c == QLatin1Char('\r') || c == QLatin1Char('\n'); };
    qsizetype pos = 0;
    while (pos < text.size()) {
        qsizetype end = pos;
        while (end < text.size() && !isBreak(text[end]))
            ++end;
        out.append(text.mid(pos, end - pos));
        while (end < text.size() && isBreak(text[end]))
            ++end;
        pos = end;
    }
    return out;
}

QList<LayoutItem> textItems(const QString& text, const TextBlock& block, const TextMeasurer& measurer)
{
    const PrintFont font = PrintFont::fromBlock(block);
    const int alignment = block.alignment == 0 ? LayoutItem::Left
        : block.alignment == 1                 ? LayoutItem::Centre
                                               : LayoutItem::Right;
    // One height serves the whole block, so the lines are evenly spaced and an empty first line
    // still moves the next one down by h.
    const qreal h = measurer.height(font);
    QList<LayoutItem> items;
    qreal y = block.top;
    for (const QString& line : lines(text)) {
        items.append(LayoutItem::makeText(QPointF(block.left, y), line, font, alignment,
                                      measurer.width(font, line), h));
        y += h;
    }
    return items;
}

LayoutPage page(const CEnveloppe& format, const QString& header, const QString& address,
                const TextMeasurer& measurer)
{
    LayoutPage p;
    // The picture goes in first because items are painted in list order; added later it would
    // cover the text.
    if (format.hasImage()) {
        p.items.append(LayoutItem::makePicture(
            QRectF(format.imageLeft, format.imageTop, format.imageWidth, format.imageHeight),
            format.image, 0xAF1));
    }
    if (!header.isEmpty())
        p.items.append(textItems(header, format.header, measurer));
    if (!address.isEmpty())
        p.items.append(textItems(address, format.address, measurer));
    return p;
}

PrintLayout layout(const CEnveloppe& format, const QString& header, const QStringList& addresses,
                   int copies, const TextMeasurer& measurer)
{
    PrintLayout result;
    result.jobName = StringTable::text(1079);
    for (const QString& address : addresses) {
        // The page is laid out once per address and then copied. With two copies, addresses A and
        // B give A A B B; no address gives no pages.
        const LayoutPage one = page(format, header, address, measurer);
        for (int i = 0; i < qMax(1, copies); ++i)
            result.pages.append(one);
    }
    return result;
}

QStringList mailingAddresses(const QList<const CAbonne*>& contacts, MailingMode mode,
                             const CountryLookup& countries)
{
    QStringList blocks;
    // The pointers are dereferenced unchecked, so the list must not hold null.
    for (const CAbonne* contact : contacts) {
        for (const CAdresse& address : contact->addresses) {
            if (!address.isPostal())
                continue;
            // The print flag counts in PrintList mode only; FirstFound takes the first postal
            // address whether it is flagged or not.
            if (mode == MailingMode::PrintList && !address.printFlag)
                continue;
            blocks.append(AddressComposer::envelopeBlock(address, countries));
            // This leaves the inner loop only, so the next contact is still visited. A contact
            // without a postal address adds no block.
            if (mode == MailingMode::FirstFound)
                break;
        }
    }
    return blocks;
}

QSizeF pageSizeFromName(const QString& name)
{
    // Decimals may use a point or a comma, but the "mm" is required: "220 x 110" without it falls
    // through to the known names.
    static const QRegularExpression mm(
        QStringLiteral("(\\d+(?:[.,]\\d+)?)\\s*[xX×]\\s*(\\d+(?:[.,]\\d+)?)\\s*mm"));
    const QRegularExpressionMatch m = mm.match(name);
    QSizeF size;
    if (m.hasMatch()) {
        QString a = m.captured(1);
        QString b = m.captured(2);
        size = QSizeF(a.replace(QLatin1Char(','), QLatin1Char('.')).toDouble(),
                      b.replace(QLatin1Char(','), QLatin1Char('.')).toDouble());
    } else {
        struct Known
        {
            const char* token;
            qreal w, h;
        };
        // Longest tokens first, so that "C6/C5" is not taken for C6.
        static const Known known[] = {{"C6/C5", 114, 229}, {"DL", 110, 220}, {"C4", 229, 324},
                                      {"C5", 162, 229},    {"C6", 114, 162}, {"Monarch", 98.425, 190.5},
                                      {"#10", 104.775, 241.3}, {"n°10", 104.775, 241.3}};
        for (const Known& k : known) {
            // The token may not touch a letter or digit, so C6 is not found in "C65". A slash is
            // refused after the token but not before it: "C6/C5" would match C5, which is why that
            // pair must come first in the table.
            const QRegularExpression token(QStringLiteral("(^|[^A-Za-z0-9])")
                                           + QRegularExpression::escape(QString::fromUtf8(k.token))
                                           + QStringLiteral("($|[^A-Za-z0-9/])"),
                                           QRegularExpression::CaseInsensitiveOption);
            if (token.match(name).hasMatch()) {
                size = QSizeF(k.w, k.h);
                break;
            }
        }
    }
    // True for the untouched default size and for a zero side, so a name with "0 x 110 mm" also
    // gives an invalid size.
    if (size.isEmpty())
        return {};
    // C5 is stored as 162 x 229 and comes out as 229 x 162.
    if (size.height() > size.width())
        size.transpose();
    return size;
}

} // namespace EnvelopeLayout
