/*
 * Lays out the chosen phones and addresses of a list of contacts as pages of positioned texts,
 * icons, fills and lines, in millimetres. The settings give fonts and margins, the measurer turns
 * the fonts into line heights and column steps, and one running position y goes down the page
 * contact by contact. The helpers inside the layout share y, the current page and a flag telling
 * whether that page holds text yet. Text is placed at the current y and the caller moves y on;
 * page breaks reset it to the top margin.
 */
#include "printing/SelectionLayout.h"

#include "app/SettingsStore.h"
#include "app/StringTable.h"
#include "data/CAbonne.h"
#include "interchange/CountryLookup.h"
#include "printing/AddressComposer.h"
#include "printing/LineWrap.h"
#include "printing/TextMeasurer.h"

SelectionSettings SelectionSettings::read(const SettingsStore& store)
{
    SelectionSettings s;
    s.namesFont = store.setting(QStringLiteral("Police1"), s.namesFont);
    s.phonesFont = store.setting(QStringLiteral("Police2"), s.phonesFont);
    s.addressesFont = store.setting(QStringLiteral("Police3"), s.addressesFont);
    s.symboliseCR = store.setting(QStringLiteral("SymboliseCRInAddress"), 1) != 0;
    return s;
}

// At 600 dpi the factor is 23.62, cut to 23 pixels per mm, so a margin of 10 mm comes out as 23 *
// 10 * 25.4 / 600 = 9.74 mm. Without a resolution the margin is taken as it is.
qreal SelectionSettings::marginMm(int mm, int dpi)
{
    if (dpi <= 0)
        return mm;
    const int pixelsPerMm = static_cast<int>(dpi * 0.03937007874015748);
    return pixelsPerMm * mm * 25.4 / dpi;
}

namespace SelectionLayout {

PrintLayout layout(const QList<const CAbonne*>& contacts, const SelectionSettings& s,
                   const QSizeF& printableMm, const CountryLookup& countries, const TextMeasurer& measurer)
{
    PrintLayout result;
    result.jobName = StringTable::text(1094);
    result.printableMm = printableMm;
    result.pages.append(LayoutPage());

    const qreal x0 = SelectionSettings::marginMm(s.marginLeft, s.dpiX);
    const qreal top = SelectionSettings::marginMm(s.marginTop, s.dpiY);
    const qreal Xr = printableMm.width() - SelectionSettings::marginMm(s.marginRight, s.dpiX);
    const qreal Yb = printableMm.height() - SelectionSettings::marginMm(s.marginBottom, s.dpiY);
    const qreal onePixelX = s.dpiX > 0 ? 25.4 / s.dpiX : 0.1;
    const qreal onePixelY = s.dpiY > 0 ? 25.4 / s.dpiY : 0.1;

    const PrintFont fn = FontString::read(s.namesFont, QString::fromLatin1(FontString::SelectionName));
    const PrintFont fp = FontString::read(s.phonesFont, QString::fromLatin1(FontString::SelectionPhone));
    const PrintFont fa = FontString::read(s.addressesFont, QString::fromLatin1(FontString::SelectionAddress));
    const qreal Hn = measurer.height(fn);
    const qreal Hp = measurer.height(fp);
    const qreal Ha = measurer.height(fa);
    const qreal cp = measurer.averageCharWidth(fp);
    const qreal ca = measurer.averageCharWidth(fa);
    const qreal maxA = measurer.maxCharWidth(fa);

    qreal y = top;
    bool pageUsed = false;
    const auto page = [&result]() -> LayoutPage& { return result.pages.last(); };
    const auto finishPage = [&]() {
        // Goes in after the page's texts and spans the strip right of Xr, where a line that is not
        // wrapped may have run on.
        page().items.append(LayoutItem::makeFill(
            QRectF(QPointF(Xr + onePixelX, 0), QPointF(printableMm.width() + 100, Yb + onePixelY))));
    };
    const auto newPage = [&]() {
        finishPage();
        result.pages.append(LayoutPage());
        y = top;
        pageUsed = false;
    };
    // A line that would run past the bottom limit goes to a new page: not only wrapped address
    // lines, so that a contact with very many phones is not printed off the page.
    const auto breakIfFull = [&](qreal h) {
        // Without pageUsed, a line taller than the page would leave an empty page behind.
        if (pageUsed && y + h > Yb)
            newPage();
    };
    const auto text = [&](qreal x, const QString& t, const PrintFont& f, qreal h, bool opaque = true) {
        page().items.append(LayoutItem::makeText(QPointF(x, y), t, f, LayoutItem::Left, measurer.width(f, t), h, opaque));
        pageUsed = true;
    };

    for (const CAbonne* contact : contacts) {
        QList<const CTelephone*> phones;
        if (s.phones != SelectionSettings::None) {
            for (const CTelephone& phone : contact->phones) {
                if (s.phones == SelectionSettings::All || phone.printFlag)
                    phones.append(&phone);
            }
        }
        QList<const CAdresse*> addresses;
        if (s.addresses != SelectionSettings::None) {
            for (const CAdresse& address : contact->addresses) {
                if (s.addresses == SelectionSettings::All || address.printFlag)
                    addresses.append(&address);
            }
        }
        if (phones.isEmpty() && addresses.isEmpty())
            continue;

        // The block is kept together when it fits; a page that holds nothing yet is not left
        // empty for a block taller than a page.
        const qsizetype na = s.wrap ? addresses.size() * 3 / 2 : addresses.size();
        // With wrapping, three addresses count as 3 * 3 / 2 = 4 lines and one as 1. This is only
        // an estimate; the checks further down break a block that grows longer.
        if (pageUsed && y + na * Ha + phones.size() * Hp + Hn >= Yb - Ha)
            newPage();

        text(x0, contact->name + QLatin1Char(' ') + contact->firstName, fn, Hn);
        y += Hn;

        for (const CTelephone* phone : phones) {
            breakIfFull(Hp);
            page().items.append(LayoutItem::makeIcon(QRectF(x0, y, Hp - onePixelX, Hp - onePixelY), 200 + phone->type));
            // Columns are counted in average character widths from the icon: annotation at 1,
            // number at 30, country at 55.
            text(x0 + Hp + cp, phone->annotation, fp, Hp);
            const QString number = phone->zone.isEmpty()
                ? phone->number
                : QStringLiteral("+(") + phone->zone + QStringLiteral(") ") + phone->number;
            text(x0 + Hp + 30 * cp, number, fp, Hp);
            const QString country = countries.name(phone->countryId);
            if (!country.isEmpty())
                text(x0 + Hp + 55 * cp, QLatin1Char('[') + country + QLatin1Char(']'), fp, Hp);
            y += Hp;
        }

        for (const CAdresse* address : addresses) {
            breakIfFull(Ha);
            page().items.append(LayoutItem::makeIcon(QRectF(x0, y, Ha - onePixelX, Ha - onePixelY), 250 + address->type));
            text(x0 + Ha + ca, address->annotation, fa, Ha);
            QString t = AddressComposer::listText(*address, countries, s.symboliseCR);
            qreal x = x0 + Ha + 30 * ca;
            // The address column would start at or beyond the right limit, so the address moves to
            // the line below, right beside the icon column.
            if (x >= Xr) {
                x = x0 + Ha;
                y += Ha;
                breakIfFull(Ha);
            }
            if (!s.wrap || measurer.width(fa, t) <= Xr - maxA - x) {
                text(x, t, fa, Ha);
                y += Ha;
                continue;
            }
            qreal room = Xr - maxA - x;
            while (!t.isEmpty()) {
                // Each pass takes n characters off t, so the loop ends only if the cut is at least
                // one character long.
                const qsizetype n = LineWrap::cut(t, room, fa, measurer);
                text(x, t.left(n), fa, Ha);
                y += Ha;
                t = t.mid(n);
                // Breaks only while text remains, so an address ending at the bottom does not open
                // a page by itself.
                if (!t.isEmpty() && y >= Yb - Ha) {
                    finishPage();
                    result.pages.append(LayoutPage());
                    y = top;
                    pageUsed = false;
                }
                // Only the first piece starts in the address column; the following ones use the
                // wider room from the icon column's right edge.
                x = x0 + Ha;
                room = Xr - maxA - x;
            }
        }

        page().items.append(LayoutItem::makeLine(QPointF(x0, y + Hn / 4), QPointF(Xr, y + Hn / 4)));
        y += Hn / 2;
    }
    // Pages are finished when they are left, so the last one is still open here.
    finishPage();
    return result;
}

} // namespace SelectionLayout
