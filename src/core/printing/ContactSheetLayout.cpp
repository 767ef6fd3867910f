/*
 * Lays out one contact as a printed sheet: photo, title line, filled fields, phones, addresses,
 * then the dossier. Nothing is drawn here; the result is a list of pages with positioned items. A
 * SheetWriter holds the height reached, and its items go to the last page, so the sheet is built
 * strictly from top to bottom. Contact lines may run too far to the right and are covered by a
 * strip added after them, while the dossier is laid out to the width and then cut into one slice
 * per page.
 */
#include "printing/ContactSheetLayout.h"

#include "app/SettingsStore.h"
#include "app/StringTable.h"
#include "data/CAbonne.h"
#include "interchange/CountryLookup.h"
#include "printing/AddressComposer.h"
#include "printing/LineWrap.h"
#include "printing/PrintedRichText.h"
#include "printing/TextMeasurer.h"

namespace {

const QString kNameFont = QStringLiteral("AbonneCourantPoliceNom");
const QString kTitleFont = QStringLiteral("AbonneCourantPoliceTitre");
const QString kPhoneFont = QStringLiteral("AbonneCourantPoliceTel");

// The running state of a sheet: the page being filled and the current line's top, in mm
// downwards from the top of the printable area.
class SheetWriter
{
public:
    // Keeps a reference to the layout, which must outlive the writer. The first page is added at
    // once, so page() never meets an empty list. D is the lowest usable height: 280 mm printable
    // with a bottom margin of 10 gives 270.
    SheetWriter(PrintLayout& layout, const SheetSettings& s, const QSizeF& printable)
        : m_layout(layout)
        , W(printable.width())
        , L(s.marginLeft)
        , R(s.marginRight)
        , T(s.marginTop)
        , D(printable.height() - s.marginBottom)
    {
        m_layout.pages.append(LayoutPage());
        y = T;
    }

    LayoutPage& page() { return m_layout.pages.last(); }
    bool fits(qreal h) const { return y + h <= D; }

    // Hides whatever text ran into the right margin of the current page.
    void paintRightStrip()
    {
        // Must be appended after the page's texts, or it would not cover them. It starts 0.1 mm
        // past the margin and reaches 100 mm beyond the printable width.
        page().items.append(LayoutItem::makeFill(QRectF(QPointF(W - R + 0.1, 0), QPointF(W + 100, D + 0.1))));
    }

    // Adds no strip to the page it leaves; pageBreak() is the one to use while contact lines are
    // being placed.
    void newPage()
    {
        m_layout.pages.append(LayoutPage());
        y = T;
    }

    void pageBreak()
    {
        paintRightStrip();
        newPage();
    }

    // Call before placing a line. The test is made once, so a line taller than a whole page is
    // still placed, at the top of the new one.
    void breakUnlessFits(qreal h)
    {
        if (!fits(h))
            pageBreak();
    }

    // Places the text with its top at y but does not move y: several texts can share a line, and
    // the caller adds the height after the last.
    void text(qreal x, const QString& s, const PrintFont& font, qreal width, qreal h, bool opaque)
    {
        page().items.append(LayoutItem::makeText(QPointF(x, y), s, font, LayoutItem::Left, width, h, opaque));
    }

    PrintLayout& m_layout;
    const qreal W, L, R, T, D;
    qreal y = 0;
};

} // namespace

SheetSettings SheetSettings::read(const SettingsStore& store)
{
    // The defaults are the struct's own initial values, so a key that is absent leaves that value
    // as it was.
    SheetSettings s;
    s.nameFont = store.setting(kNameFont, s.nameFont);
    s.titleFont = store.setting(kTitleFont, s.titleFont);
    s.phoneFont = store.setting(kPhoneFont, s.phoneFont);
    s.marginLeft = store.setting(QStringLiteral("AbonneCourantMargeGauche"), s.marginLeft);
    s.marginRight = store.setting(QStringLiteral("AbonneCourantMargeDroite"), s.marginRight);
    s.marginTop = store.setting(QStringLiteral("AbonneCourantMargeHaut"), s.marginTop);
    s.marginBottom = store.setting(QStringLiteral("AbonneCourantMargeBas"), s.marginBottom);
    s.indent1 = store.setting(QStringLiteral("AbonneCourantRetrait1"), s.indent1);
    s.indent2 = store.setting(QStringLiteral("AbonneCourantRetrait2"), s.indent2);
    s.photoWidth = store.setting(QStringLiteral("AbonneCourantPhotoLargeur"), s.photoWidth);
    s.photoHeight = store.setting(QStringLiteral("AbonneCourantPhotoHauteur"), s.photoHeight);
    s.symboliseCR = store.setting(QStringLiteral("SymboliseCRInAddress"), 1) != 0;
    return s;
}

// Leaves out symboliseCR, which read() takes from a setting of the main window.
void SheetSettings::write(SettingsStore& store) const
{
    store.setSetting(kNameFont, nameFont);
    store.setSetting(kTitleFont, titleFont);
    store.setSetting(kPhoneFont, phoneFont);
    store.setSetting(QStringLiteral("AbonneCourantMargeGauche"), marginLeft);
    store.setSetting(QStringLiteral("AbonneCourantMargeDroite"), marginRight);
    store.setSetting(QStringLiteral("AbonneCourantMargeHaut"), marginTop);
    store.setSetting(QStringLiteral("AbonneCourantMargeBas"), marginBottom);
    store.setSetting(QStringLiteral("AbonneCourantRetrait1"), indent1);
    store.setSetting(QStringLiteral("AbonneCourantRetrait2"), indent2);
    store.setSetting(QStringLiteral("AbonneCourantPhotoLargeur"), photoWidth);
    store.setSetting(QStringLiteral("AbonneCourantPhotoHauteur"), photoHeight);
}

namespace ContactSheetLayout {

PrintLayout layout(const CAbonne& contact, const SheetSettings& settings, const QSizeF& printableMm,
                   const CountryLookup& countries, const TextMeasurer& measurer, const CImage& defaultPhoto)
{
    PrintLayout result;
    result.jobName = StringTable::text(1094);
    result.printableMm = printableMm;
    SheetWriter w(result, settings, printableMm);
    const qreal I1 = settings.indent1;
    const qreal I2 = settings.indent2;

    const PrintFont nameFont = FontString::read(settings.nameFont, QString::fromLatin1(FontString::SheetName));
    const PrintFont titleFont = FontString::read(settings.titleFont, QString::fromLatin1(FontString::SheetTitle));
    const PrintFont phoneFont = FontString::read(settings.phoneFont, QString::fromLatin1(FontString::SheetPhone));
    const qreal hn = measurer.height(nameFont);
    const qreal ht = measurer.height(titleFont);
    const qreal h = measurer.height(phoneFont);
    const qreal c = measurer.averageCharWidth(phoneFont);

    // The photo frame in the top-right corner of the printable area.
    const CImage& photo = contact.photo.isEmpty() ? defaultPhoto : contact.photo;
    // The frame hangs from the right margin: 200 mm printable, margin 10 and photo width 40 put it
    // from 150 to 190. y does not move, so the text starts beside it.
    if (!photo.isEmpty()) {
        w.page().items.append(LayoutItem::makePicture(
            QRectF(QPointF(w.W - w.R - settings.photoWidth, w.T), QPointF(w.W - w.R, w.T + settings.photoHeight)),
            photo, 0xBFD));
    }

    const QString title = contact.titleLine();
    w.text(w.L, title, nameFont, measurer.width(nameFont, title), hn, false);
    w.y += hn;
    // Follows the height of the last kind of line placed; the empty line before the dossier takes
    // it.
    qreal lastHeight = hn;

    const std::pair<int, const QString*> titles[] = {
        {1096, &contact.profession}, {1097, &contact.company}, {1098, &contact.service}};
    for (const auto& [id, field] : titles) {
        // An empty field takes no line, so what follows moves up.
        if (field->isEmpty())
            continue;
        const QString line = StringTable::text(id) + *field;
        w.text(w.L + I1, line, titleFont, measurer.width(titleFont, line), ht, false);
        w.y += ht;
        lastHeight = ht;
    }

    if (!contact.phones.isEmpty()) {
        const QString heading = StringTable::text(1099);
        w.text(w.L + I1, heading, titleFont, measurer.width(titleFont, heading), ht, true);
        w.y += ht;
        for (const CTelephone& phone : contact.phones) {
            w.breakUnlessFits(h);
            const qreal x0 = w.L + I2;
            // The icon is a square 0.1 mm smaller than the line, which keeps those of neighbouring
            // lines apart. The type picks the image: type 2 gives 202.
            w.page().items.append(LayoutItem::makeIcon(QRectF(x0, w.y, h - 0.1, h - 0.1), 200 + phone.type));
            w.text(x0 + h + c, phone.annotation, phoneFont, measurer.width(phoneFont, phone.annotation), h, true);
            // Zone "33" and number "1234" print as "+(33) 1234"; without a zone the number stands
            // alone.
            const QString number = phone.zone.isEmpty()
                ? phone.number
                : QStringLiteral("+(") + phone.zone + QStringLiteral(") ") + phone.number;
            // The columns are counted in average characters from the icon's right edge. With h = 4
            // and c = 2, the number starts 64 mm after x0 and the country 114 mm.
            w.text(x0 + h + 30 * c, number, phoneFont, measurer.width(phoneFont, number), h, true);
            const QString country = countries.name(phone.countryId);
            if (!country.isEmpty()) {
                const QString shown = QStringLiteral("[ ") + country + QStringLiteral(" ]");
                w.text(x0 + h + 55 * c, shown, phoneFont, measurer.width(phoneFont, shown), h, true);
            }
            w.y += h;
        }
        lastHeight = h;
    }

    if (!contact.addresses.isEmpty()) {
        const QString heading = StringTable::text(1100);
        w.text(w.L + I1, heading, titleFont, measurer.width(titleFont, heading), ht, true);
        w.y += ht;
        const qreal maxChar = measurer.maxCharWidth(phoneFont);
        for (const CAdresse& address : contact.addresses) {
            w.breakUnlessFits(h);
            const qreal x0 = w.L + I2;
            w.page().items.append(LayoutItem::makeIcon(QRectF(x0, w.y, h - 0.1, h - 0.1), 250 + address.type));
            w.text(x0 + h + c, address.annotation, phoneFont, measurer.width(phoneFont, address.annotation), h, true);
            QString text = AddressComposer::listText(address, countries, settings.symboliseCR);
            qreal x = x0 + h + 30 * c;
            // On a narrow sheet the address column would start beyond the right margin. The text
            // then goes on the line below, straight under the annotation's side of the icon, and
            // that line may need a new page.
            if (x >= w.W - w.R) {
                x = x0 + h;
                w.y += h;
                w.breakUnlessFits(h);
            }
            // One widest character is kept free before the margin: width 200, margin 10, x = 90
            // and maxChar = 5 leave 95 mm.
            const qreal room = w.W - maxChar - x - w.R;
            if (measurer.width(phoneFont, text) <= room) {
                w.text(x, text, phoneFont, measurer.width(phoneFont, text), h, true);
                w.y += h;
                continue;
            }
            // Each pass prints the piece that cut() measures and keeps the rest, at the same x.
            // The loop ends only because each cut takes at least one character.
            while (!text.isEmpty()) {
                const qsizetype n = LineWrap::cut(text, room, phoneFont, measurer);
                const QString line = text.left(n);
                w.text(x, line, phoneFont, measurer.width(phoneFont, line), h, true);
                w.y += h;
                text = text.mid(n);
                // Tested only while text remains, so an address ending at the foot of a page does
                // not open an empty one.
                if (!text.isEmpty())
                    w.breakUnlessFits(h);
            }
        }
        lastHeight = h;
    }

    // An empty line; the page ends when another line would not fit below it.
    w.paintRightStrip();
    // The strip is already on this page, so a plain newPage() follows if needed; pageBreak() would
    // paint it twice.
    w.y += lastHeight;
    if (!w.fits(lastHeight))
        w.newPage();

    if (!contact.dossier.isEmpty()) {
        w.y = qMax(w.y, static_cast<qreal>(settings.photoHeight));
        const QString heading = StringTable::text(1101);
        w.text(w.L + I1, heading, titleFont, measurer.width(titleFont, heading), ht, false);
        w.y += ht;
        // The dossier with its fonts, colours and bullets, laid out once and cut between lines
        // where the pages end.
        const qreal left = w.L + I2;
        // Only what the pages left can hold is laid out: the room below on this page and the
        // whole of each further page.
        const qreal pageRoom = qMax<qreal>(1, w.D - w.T);
        // With D = 270, T = 10, y = 110 and one page so far, this is 160 + 199 * 260 = 51900 mm.
        const qreal maxHeight = qMax<qreal>(1, w.D - w.y) + (MaxPages - result.pages.size()) * pageRoom;
        // Shared because each page's item gets the same text with its own starting offset.
        const auto text = std::make_shared<const PrintedRichText>(contact.dossier, qMax<qreal>(1, w.W - w.R - left),
                                                                  maxHeight);
        const QString noteText = StringTable::text(20484).arg(MaxPages);
        const qreal noteHeight = ht;
        bool cut = false;
        // The offset of the next slice in the laid-out text; negative means nothing is left, so a
        // dossier without bands skips the loop.
        qreal from = text->bands().isEmpty() ? -1 : 0;
        while (from >= 0) {
            const bool lastPage = result.pages.size() >= MaxPages;
            // Keeps the loop from adding pages for ever: if no line fits at the top of a page,
            // another page would not help, so the line is cut instead.
            const bool freshPage = w.y <= w.T;
            // The last page keeps a line at its foot for the note.
            const qreal room = w.D - w.y - (lastPage ? noteHeight : 0);
            // Negative when no whole line fits in the room.
            qreal end = text->sliceEnd(from, room);
            if (end < 0 && !freshPage) {
                if (lastPage) {
                    cut = true;
                    break;
                }
                // Not even one line fits below: the text goes on at the top of a new page.
                w.newPage();
                continue;
            }
            // A line taller than a whole page is cut where the page ends.
            if (end < 0)
                end = from + qMax<qreal>(1, room);
            w.page().items.append(LayoutItem::makeRichText(QRectF(left, w.y, text->widthMm(), end - from), text, from));
            w.y += end - from;
            from = text->nextStart(end);
            if (from >= 0) {
                // Text remains but no page may follow, so the note has to say so.
                if (lastPage) {
                    cut = true;
                    break;
                }
                w.newPage();
            }
        }
        // Text can be missing in two ways: the loop stopped on the last page, or the layout itself
        // ended early at maxHeight although all its slices were placed.
        if (cut || !text->isComplete()) {
            if (!w.fits(noteHeight) && result.pages.size() < MaxPages)
                w.newPage();
            // When no page could be added, the note is pulled up to stay above the bottom margin:
            // D = 270 and a height of 6 put it at 264 at the lowest.
            w.y = qMin(w.y, w.D - noteHeight);
            w.text(left, noteText, titleFont, measurer.width(titleFont, noteText), noteHeight, false);
            w.y += noteHeight;
        }
    }
    return result;
}

} // namespace ContactSheetLayout
