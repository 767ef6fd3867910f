#include "FakeMeasurer_helper.h"

#include "app/StringTable.h"
#include "data/CAbonne.h"
#include "interchange/CountryLookup.h"
#include "printing/AddressComposer.h"
#include "printing/CEnveloppe.h"
#include "printing/ContactSheetLayout.h"
#include "printing/EnvelopeLayout.h"
#include "printing/PrintedRichText.h"
#include "printing/SelectionLayout.h"

#include <QTest>
#include "TestMain.h"

namespace {

// Stands in for the country table: three known ids and a null string for the rest, which lets 999
// serve as the unknown country in the tests below.
CountryLookup countries()
{
    CountryLookup lookup;
    lookup.nameOf = [](qint32 id) {
        switch (id) {
        case 33: return QStringLiteral("France");
        case 221: return QStringLiteral("Sénégal");
        case 49: return QStringLiteral("Allemagne");
        default: return QString();
        }
    };
    return lookup;
}

// The mode decides whether an envelope prints the country: 0 leaves it out, 1 adds the name as it
// is, 2 adds it in capitals. The type keeps its default, so tests that need an e-mail address set
// it afterwards.
CAdresse postal(const QString& firstLine, const QString& text, qint32 country = 0, quint16 mode = 0)
{
    CAdresse a;
    a.firstLine = firstLine;
    a.text = text;
    a.countryId = country;
    a.countryAtEnd = mode;
    return a;
}

// Starts from a new format and sets what the expected positions rest on: the address at (100, 80)
// mm in 12 pt, as pointSize counts tenths, and the header at (10, 8) mm.
CEnveloppe c5(quint16 alignment)
{
    CEnveloppe e = CEnveloppe::newFormat();
    e.name = QStringLiteral("C5 162 x 229 mm");
    e.address.alignment = alignment;
    e.address.left = 100;
    e.address.top = 80;
    e.address.pointSize = 120;
    e.header.left = 10;
    e.header.top = 8;
    return e;
}

// Returns the item with index n, counted from zero among those of the given kind, or null if there
// are too few. The pointer leads into the page's own list, so it holds only while that page lives
// unchanged.
const LayoutItem* itemOf(const LayoutPage& page, LayoutItem::Kind kind, int n = 0)
{
    for (const LayoutItem& item : page.items) {
        // The && stops before n-- when the kind differs, so n falls for matching items alone. With
        // n = 1 the first match lowers it to 0 and the second is returned.
        if (item.kind == kind && n-- == 0)
            return &item;
    }
    return nullptr;
}

int count(const LayoutPage& page, LayoutItem::Kind kind)
{
    int n = 0;
    for (const LayoutItem& item : page.items)
        n += item.kind == kind ? 1 : 0;
    return n;
}

} // namespace

// Coordinates are millimetres from the top left, with y growing downwards. A text item has an
// anchor, the point the layout aims at, and a rect, the area it covers; the two share their left
// edge only when the text is aligned left.
class TestPrintLayout : public QObject
{
    Q_OBJECT

private slots:
    void lineCutting_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("empty") << QString() << QStringList();
        QTest::newRow("one") << "Rue" << QStringList{"Rue"};
        QTest::newRow("crlf") << "Rue\r\nVille" << QStringList{"Rue", "Ville"};
        // Breaks in a row count as one and those at the end leave nothing, while a break at the
        // very start still gives an empty line. That matters for addresses: a block with an empty
        // first line begins with a break, and its text stays on the second line.
        QTest::newRow("empty line inside vanishes") << "Rue\r\n\r\nVille" << QStringList{"Rue", "Ville"};
        QTest::newRow("trailing breaks vanish") << "Rue\r\n\r\n" << QStringList{"Rue"};
        QTest::newRow("empty first line prints") << "\r\nRue" << QStringList{"", "Rue"};
        QTest::newRow("lone cr and lf") << "A\rB\nC" << QStringList{"A", "B", "C"};
    }

    void lineCutting()
    {
        QFETCH(QString, text);
        QTEST(EnvelopeLayout::lines(text), "lines");
    }

    void addressComposition_data()
    {
        QTest::addColumn<QString>("firstLine");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("country");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("block");
        QTest::newRow("no country") << "M. Dupont" << "1 rue Haute\r\n75001 Paris" << 33 << 0
                                    << "M. Dupont\r\n1 rue Haute\r\n75001 Paris";
        QTest::newRow("empty first line") << "" << "1 rue Haute" << 0 << 0 << "\r\n1 rue Haute";
        QTest::newRow("normal") << "A" << "Dakar" << 221 << 1 << "A\r\nDakar\r\nSénégal";
        QTest::newRow("capitals") << "A" << "Dakar" << 221 << 2 << "A\r\nDakar\r\nSÉNÉGAL";
        // A text that already ends in a break gets no second one before the country.
        QTest::newRow("capitals, text ends with crlf") << "A" << "Dakar\r\n" << 221 << 2 << "A\r\nDakar\r\nSÉNÉGAL";
        // An unknown id gives an empty name, but the break before it stays. It prints no extra
        // line, since line cutting drops trailing breaks.
        QTest::newRow("unknown country still breaks") << "A" << "Dakar" << 999 << 1 << "A\r\nDakar\r\n";
    }

    void addressComposition()
    {
        QFETCH(QString, firstLine);
        QFETCH(QString, text);
        QFETCH(int, country);
        QFETCH(int, mode);
        QTEST(AddressComposer::envelopeBlock(postal(firstLine, text, country, static_cast<quint16>(mode)), countries()),
              "block");
    }

    void capitalsFollowTheCodePage()
    {
        // Capitals are made letter for letter, so the length stays the same: ß does not become SS,
        // and µ is kept. QString::toUpper changes both, so it cannot simply replace this function.
        QCOMPARE(AddressComposer::capitals(QStringLiteral("éèàçœÿ straße µ")), QStringLiteral("ÉÈÀÇŒŸ STRAßE µ"));
        QCOMPARE(AddressComposer::capitals(QStringLiteral("łódź")), QStringLiteral("ŁÓDŹ"));
    }

    void listText()
    {
        const CAdresse two = postal(QStringLiteral("ignored"), QStringLiteral("1 rue Haute\r\nParis"), 33, 0);
        // The list text differs from the envelope block: the first line is left out, and the
        // country is added even with mode 0. A break becomes the sign and a space, or two spaces
        // without the sign, so the parts stay apart on one line.
        QCOMPARE(AddressComposer::listText(two, countries(), true), QStringLiteral("1 rue Haute¶ Paris¶ France"));
        QCOMPARE(AddressComposer::listText(two, countries(), false), QStringLiteral("1 rue Haute  Paris  France"));
        const CAdresse noCountry = postal(QString(), QStringLiteral("Rue"), 999, 2);
        // A country without a name adds no separator either, unlike the envelope block, which
        // keeps its break.
        QCOMPARE(AddressComposer::listText(noCountry, countries(), true), QStringLiteral("Rue"));
    }

    void c5AddressAtItsPositionForEachAlignment_data()
    {
        QTest::addColumn<int>("alignment");
        QTest::addColumn<qreal>("left");
        // "Dupont" and "75001 Paris" at 12 pt: 6 and 11 characters of 2.4 mm.
        QTest::newRow("left") << 0 << 100.0;
        // The anchor is the same for all rows and the text shifts around it. Dupont is 14.4 mm
        // wide, so it starts at 92.8 when centred, and at 85.6 when aligned right, ending on the
        // anchor.
        QTest::newRow("centre") << 1 << 100.0 - 6 * 2.4 / 2;
        QTest::newRow("right") << 2 << 100.0 - 6 * 2.4;
        QTest::newRow("other values are right") << 7 << 100.0 - 6 * 2.4;
    }

    void c5AddressAtItsPositionForEachAlignment()
    {
        QFETCH(int, alignment);
        QFETCH(qreal, left);
        FakeMeasurer m;
        const LayoutPage page = EnvelopeLayout::page(c5(static_cast<quint16>(alignment)), QString(),
                                                     QStringLiteral("Dupont\r\n75001 Paris"), m);
        // Two items for two address lines: the empty header adds nothing, nor does a picture that
        // was not set.
        QCOMPARE(page.items.size(), 2);
        const LayoutItem& first = page.items[0];
        QCOMPARE(first.text, QStringLiteral("Dupont"));
        QCOMPARE(first.anchor, QPointF(100, 80));
        QCOMPARE(first.rect.left(), left);
        QCOMPARE(first.rect.top(), 80.0);
        // The next line one character height (6 mm at 12 pt) lower, on the same anchor.
        QCOMPARE(page.items[1].anchor, QPointF(100, 86));
    }

    void envelopePageParts()
    {
        FakeMeasurer m;
        CEnveloppe e = c5(0);
        // A minimal bitmap in memory: a 40-byte header for one pixel of 24 bits, then one row of
        // pixel data. Rows are padded to a multiple of four bytes, hence 4 bytes for the pixel's
        // 3.
        QByteArray dib(40, '\0');
        dib[0] = 40;
        dib[4] = 1;
        dib[8] = 1;
        dib[12] = 1;
        dib[14] = 24;
        e.image.SetFromDib(dib + QByteArray(4, '\0'));
        e.imageLeft = 5;
        e.imageTop = 6;
        e.imageWidth = 30;
        e.imageHeight = 20;
        const LayoutPage both = EnvelopeLayout::page(e, QStringLiteral("Moi\r\nIci"), QStringLiteral("Toi"), m);
        // The picture comes first in the list, then the two header lines, then the address; the
        // indexes below rely on this order.
        QCOMPARE(both.items.size(), 4);
        QCOMPARE(both.items[0].kind, LayoutItem::Image);
        QCOMPARE(both.items[0].rect, QRectF(5, 6, 30, 20));
        QCOMPARE(both.items[0].drawFlags, 0xAF1);
        // Header in its 8 pt font at its place, 4 mm per line.
        QCOMPARE(both.items[1].anchor, QPointF(10, 8));
        QCOMPARE(both.items[2].anchor, QPointF(10, 12));
        QCOMPARE(both.items[3].text, QStringLiteral("Toi"));
        // Header and address both empty: the picture alone.
        QCOMPARE(EnvelopeLayout::page(e, QString(), QString(), m).items.size(), 1);
    }

    void copiesAndMailing()
    {
        FakeMeasurer m;
        CAbonne a;
        a.name = QStringLiteral("A");
        // The e-mail address stands first in the contact so that FirstFound has something to pass
        // over: it has to return A1, the first postal address, and not simply the first entry.
        CAdresse email = postal(QString(), QStringLiteral("a@b.fr"));
        email.type = CAdresse::Email;
        a.addresses = {email, postal(QStringLiteral("A1"), QStringLiteral("Rue A")),
                       postal(QStringLiteral("A2"), QStringLiteral("Rue A2"))};
        // A2 alone carries the print flag, so in PrintList mode the contact with B1 gets no
        // envelope: there is no fall-back to its first address.
        a.addresses[2].printFlag = 1;
        CAbonne b;
        b.addresses = {postal(QStringLiteral("B1"), QStringLiteral("Rue B"))};
        CAbonne none;
        none.addresses = {email};
        const QList<const CAbonne*> contacts{&a, &none, &b};

        using EnvelopeLayout::MailingMode;
        // The contact with nothing but an e-mail address gives no entry in any of the three modes,
        // so the result can be shorter than the list of contacts.
        QCOMPARE(EnvelopeLayout::mailingAddresses(contacts, MailingMode::FirstFound, countries()),
                 (QStringList{"A1\r\nRue A", "B1\r\nRue B"}));
        QCOMPARE(EnvelopeLayout::mailingAddresses(contacts, MailingMode::PrintList, countries()),
                 (QStringList{"A2\r\nRue A2"}));
        QCOMPARE(EnvelopeLayout::mailingAddresses(contacts, MailingMode::All, countries()),
                 (QStringList{"A1\r\nRue A", "A2\r\nRue A2", "B1\r\nRue B"}));

        const QStringList two{"A1\r\nRue A", "B1\r\nRue B"};
        // Copies of one address stay together: 2 addresses x 3 copies make 6 pages, A1 on pages 0
        // to 2 and B1 on 3 to 5. As the header is empty, the first item on a page is the first
        // address line.
        const PrintLayout job = EnvelopeLayout::layout(c5(0), QString(), two, 3, m);
        QCOMPARE(job.pages.size(), 6);
        QCOMPARE(job.jobName, StringTable::text(1079));
        for (int i = 0; i < 6; ++i)
            QCOMPARE(job.pages[i].items.first().text, i < 3 ? QStringLiteral("A1") : QStringLiteral("B1"));
    }

    void pageSizeFromName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QSizeF>("size");
        // The larger figure becomes the width, though the name puts it second, so the envelope
        // lies on its long side.
        QTest::newRow("mm in the name") << "DL 110 x 220 mm" << QSizeF(220, 110);
        // This name also contains C5, so the combined format has to be tried first; a match on C5
        // alone would give a height of 162 instead of 114.
        QTest::newRow("C6/C5 before C6") << "Enveloppe C6/C5" << QSizeF(229, 114);
        QTest::newRow("C5 token") << "c5 standard" << QSizeF(229, 162);
        // These are 9.5 x 4.125 inches: 9.5 x 25.4 = 241.3 and 4.125 x 25.4 = 104.775.
        QTest::newRow("US 10") << "US #10" << QSizeF(241.3, 104.775);
        QTest::newRow("nothing") << "Carte postale" << QSizeF();
    }

    void pageSizeFromName()
    {
        QFETCH(QString, name);
        QFETCH(QSizeF, size);
        const QSizeF got = EnvelopeLayout::pageSizeFromName(name);
        // A default QSizeF is not valid and marks a name that tells no size. Validity is compared
        // first, because width and height mean nothing in that case.
        QCOMPARE(got.isValid(), size.isValid());
        if (size.isValid()) {
            QCOMPARE(got.width(), size.width());
            QCOMPARE(got.height(), size.height());
        }
    }

    void sheetNameTitlesAndPhoto()
    {
        FakeMeasurer m;
        CAbonne c;
        c.civility = QStringLiteral("M.");
        c.name = QStringLiteral("Dupont");
        c.firstName = QStringLiteral("Jean");
        c.company = QStringLiteral("ACME");
        c.photo.SetFromDib(QByteArray(44, '\0'));
        // One phone has a zone and a country, the other neither: the first prints as +(1) 2345
        // followed by [ France ], the second as the bare number.
        CTelephone zoned;
        zoned.zone = QStringLiteral("1");
        zoned.number = QStringLiteral("2345");
        zoned.countryId = 33;
        CTelephone plain;
        plain.number = QStringLiteral("2345");
        c.phones = {zoned, plain};
        const SheetSettings s;
        const PrintLayout job = ContactSheetLayout::layout(c, s, QSizeF(210, 297), countries(), m);
        QCOMPARE(job.pages.size(), 1);
        const LayoutPage& p = job.pages.first();
        // The photo sits in the top right corner. It is 40 mm square by default, so its left edge
        // is at 210 - 40 = 170.
        QCOMPARE(itemOf(p, LayoutItem::Image)->rect, QRectF(170, 0, 40, 40));
        QCOMPARE(itemOf(p, LayoutItem::Image)->drawFlags, 0xBFD);
        const LayoutItem* name = p.findText(QStringLiteral("M. Dupont Jean"));
        QVERIFY(name);
        QCOMPARE(name->anchor, QPointF(0, 0));
        // Name 16 pt: 8 mm; company line at the first indent; no profession line.
        QVERIFY(!p.findText(QStringLiteral("Profession")));
        QCOMPARE(p.findText(QStringLiteral("Entreprise: ACME"))->anchor, QPointF(5, 8));
        // Title 12 pt: 6 mm.
        QCOMPARE(p.findText(StringTable::text(1099))->anchor, QPointF(5, 14));
        // Phone font 10 pt: h = 5 mm, c = 2 mm; x = indent 10 + h + 30c.
        const QList<LayoutItem> numbers = p.texts(QStringLiteral("+(1) 2345"));
        QCOMPARE(numbers.size(), 1);
        QCOMPARE(numbers.first().anchor, QPointF(10 + 5 + 60, 20));
        // The second phone is one line lower, 20 + 5 = 25. texts() must not match part of an item
        // here, or the number with the zone would come first, at 20.
        QCOMPARE(p.texts(QStringLiteral("2345")).first().anchor, QPointF(75, 25));
        QCOMPARE(p.texts(QStringLiteral("[ France ]")).first().anchor, QPointF(10 + 5 + 110, 20));
        QCOMPARE(itemOf(p, LayoutItem::Icon)->rect.topLeft(), QPointF(10, 20));
        QCOMPARE(itemOf(p, LayoutItem::Icon)->iconId, 200);
    }

    void sheetPhoneHeadingRightBelowTheName()
    {
        FakeMeasurer m;
        CAbonne c;
        c.name = QStringLiteral("N");
        c.phones = {CTelephone()};
        const PrintLayout job = ContactSheetLayout::layout(c, SheetSettings(), QSizeF(210, 297), countries(), m);
        // With neither company nor profession, the name's 8 mm is all that stands above the
        // heading. A phone without a number is enough to bring the heading out.
        QCOMPARE(job.pages.first().findText(StringTable::text(1099))->anchor, QPointF(5, 8));
        QVERIFY(!itemOf(job.pages.first(), LayoutItem::Image));
    }

    void sheetPageBreaksWith200Phones()
    {
        FakeMeasurer m;
        CAbonne c;
        c.name = QStringLiteral("Beaucoup");
        for (int i = 0; i < 200; ++i) {
            CTelephone t;
            // The numbers 1000 to 1199 tell which line went to which page. The pages hold 56, 59,
            // 59 and 26 of them, so pages 2 and 3 start with 1056 and 1115.
            t.number = QString::number(1000 + i);
            c.phones.append(t);
        }
        const PrintLayout job = ContactSheetLayout::layout(c, SheetSettings(), QSizeF(210, 297), countries(), m);
        // Page 1: phones from 14 mm while y + 5 <= 297 (56 lines); then 59 a page from the top.
        QCOMPARE(job.pages.size(), 4);
        QCOMPARE(job.pages[0].texts(QStringLiteral("1055")).size(), 1);
        QCOMPARE(job.pages[0].texts(QStringLiteral("1056")).size(), 0);
        const QList<LayoutItem> top = job.pages[1].texts(QStringLiteral("1056"));
        QCOMPARE(top.size(), 1);
        QCOMPARE(top.first().anchor.y(), 0.0);
        QCOMPARE(job.pages[2].texts(QStringLiteral("1115")).first().anchor.y(), 0.0);
        QCOMPARE(job.pages[3].texts(QStringLiteral("1199")).size(), 1);
        // The heading is not repeated; each page ends with the white right-margin strip.
        QVERIFY(!job.pages[1].findText(StringTable::text(1099)));
        for (const LayoutPage& page : job.pages)
            QVERIFY(count(page, LayoutItem::Fill) >= 1);
        for (const LayoutPage& page : job.pages) {
            for (const LayoutItem& item : page.items) {
                // A line that would cross the bottom has to move to the next page whole, so no
                // text may end below the page height.
                if (item.kind == LayoutItem::Text)
                    QVERIFY2(item.rect.bottom() <= 297.0, qPrintable(item.text));
            }
        }
    }

    void sheetAddressesOnOneLineAndWrapped()
    {
        FakeMeasurer m;
        CAbonne c;
        c.name = QStringLiteral("N");
        c.addresses = {postal(QStringLiteral("hidden"), QStringLiteral("1 rue\r\nParis"), 33, 0)};
        c.addresses[0].annotation = QStringLiteral("Bureau");
        // A long text: room = 210 - 4 (max char) - x (10 + 5 + 60) = 131 mm, 65 characters.
        c.addresses.append(postal(QString(), QString(QStringLiteral("mot ")).repeated(40).trimmed()));
        SheetSettings s;
        s.symboliseCR = true;
        const PrintLayout job = ContactSheetLayout::layout(c, s, QSizeF(210, 297), countries(), m);
        const LayoutPage& p = job.pages.first();
        QVERIFY(!p.findText(QStringLiteral("hidden")));
        // The line is at the name's 8 mm plus the heading's 6. The annotation checked next starts
        // at 17, which is the indent of 10, a line height of 5 and one character of 2.
        QCOMPARE(p.texts(QStringLiteral("1 rue¶ Paris¶ France")).first().anchor, QPointF(75, 14));
        QCOMPARE(p.texts(QStringLiteral("Bureau")).first().anchor, QPointF(17, 14));
        QCOMPARE(itemOf(p, LayoutItem::Icon)->iconId, 250);
        QList<LayoutItem> wrapped;
        for (const LayoutItem& item : p.items) {
            if (item.kind == LayoutItem::Text && item.text.contains(QStringLiteral("mot")))
                wrapped.append(item);
        }
        // Forty words of three letters with their spaces make 159 characters, so at 65 a line at
        // least three lines are needed. They begin at 19 mm, below the single line of the first
        // address.
        QVERIFY(wrapped.size() >= 3);
        QString joined;
        for (int i = 0; i < wrapped.size(); ++i) {
            QCOMPARE(wrapped[i].anchor.x(), 75.0);
            QCOMPARE(wrapped[i].anchor.y(), 19.0 + 5 * i);
            QVERIFY(wrapped[i].rect.width() <= 131.0 + 2);
            // The space at a break opens the next line instead of being dropped, so the pieces
            // joined together must give back the text exactly.
            if (i > 0)
                QVERIFY(wrapped[i].text.startsWith(QLatin1Char(' ')));
            joined += wrapped[i].text;
        }
        QCOMPARE(joined, c.addresses[1].text);
    }

    void sheetLastEmptyPageWhenTheAddressesEndAtTheBottom()
    {
        FakeMeasurer m;
        CAbonne c;
        c.name = QStringLiteral("N"); // 8 mm
        c.addresses = {postal(QString(), QStringLiteral("a"))}; // heading 6 mm, line 5 mm
        // After the line y = 19; the empty line makes 24; a further line would not fit in 28.
        const PrintLayout job = ContactSheetLayout::layout(c, SheetSettings(), QSizeF(210, 28), countries(), m);
        QCOMPARE(job.pages.size(), 2);
        // Nothing is left to print, yet the page has been opened and stays empty.
        QVERIFY(job.pages[1].items.isEmpty());
        // Here 24 + 5 = 29 fits exactly: a line may end right on the page's lower edge, so no
        // second page is opened.
        const PrintLayout roomy = ContactSheetLayout::layout(c, SheetSettings(), QSizeF(210, 29), countries(), m);
        QCOMPARE(roomy.pages.size(), 1);
    }

    void sheetDossierBelowThePhoto()
    {
        FakeMeasurer m;
        CAbonne c;
        c.name = QStringLiteral("N");
        c.dossier = QStringLiteral("{\\rtf1\\ansi Premier paragraphe.\\par Second.}");
        const PrintLayout job = ContactSheetLayout::layout(c, SheetSettings(), QSizeF(210, 297), countries(), m);
        QCOMPARE(job.pages.size(), 1);
        const LayoutPage& p = job.pages.first();
        // The name ends at 8 mm, but the heading waits until 40, the default photo height,
        // although this contact has no photo. The heading's own 6 mm then put the text at 46.
        QCOMPARE(p.findText(StringTable::text(1101))->anchor, QPointF(5, 40));
        // The rich text from the second indent to the right margin, just below the heading.
        QCOMPARE(count(p, LayoutItem::RichText), 1);
        const LayoutItem* dossier = itemOf(p, LayoutItem::RichText);
        QCOMPARE(dossier->rect.topLeft(), QPointF(10, 46));
        QCOMPARE(dossier->rect.width(), 200.0);
        // sliceTop is the place in the document where the slice begins, so 0 means its very start;
        // slices on later pages have larger values.
        QCOMPARE(dossier->sliceTop, 0.0);
        QCOMPARE(dossier->richText->linesBetween(0, dossier->rect.height()),
                 QStringList({QStringLiteral("Premier paragraphe."), QStringLiteral("Second.")}));
        // No words of the dossier as plain text items.
        QVERIFY(!p.findText(QStringLiteral("Premier")));
    }

    void sheetEmptyDossierPrintsNoHeading()
    {
        FakeMeasurer m;
        CAbonne c;
        c.name = QStringLiteral("N");
        c.phones = {CTelephone()};
        const PrintLayout job = ContactSheetLayout::layout(c, SheetSettings(), QSizeF(210, 297), countries(), m);
        QCOMPARE(job.pages.size(), 1);
        QVERIFY(!job.pages.first().findText(StringTable::text(1101)));
        QCOMPARE(count(job.pages.first(), LayoutItem::RichText), 0);
    }

    void sheetLongDossierGoesOnOverPages_data()
    {
        QTest::addColumn<QString>("dossier");
        QTest::addColumn<QSizeF>("printable");
        QTest::addColumn<bool>("wholeLines");
        QString rich = QStringLiteral("{\\rtf1\\ansi{\\fonttbl{\\f0\\fswiss Arial;}}{\\colortbl ;\\red0\\green0\\blue255;}"
                                      "\\pard\\f0\\fs24 ");
        QString plain;
        for (int i = 0; i < 120; ++i) {
            // Weight and colour change in the middle of a paragraph, so a line consists of several
            // runs and must still be kept and compared as one.
            rich += QStringLiteral("\\b Ligne %1\\b0  \\cf1 du dossier\\cf0  suivi\\par ").arg(i);
            plain += QStringLiteral("Paragraphe %1 assez long pour occuper plus d'une ligne quand la place manque "
                                    "vers la droite de la page imprim\u00e9e.\r\n").arg(i);
        }
        rich += QLatin1Char('}');
        QTest::newRow("rich text") << rich << QSizeF(210, 297) << true;
        // The narrow page makes these paragraphs wrap, so a page may end in the middle of a
        // paragraph but not in the middle of a line.
        QTest::newRow("plain text, narrow") << plain << QSizeF(80, 120) << true;
        // Lines taller than a page are cut where the page ends, and the text still goes on.
        QTest::newRow("lines taller than a page")
            << QStringLiteral("{\\rtf1\\ansi\\fs400 Grand\\par Encore\\par}") << QSizeF(210, 60) << false;
    }

    void sheetLongDossierGoesOnOverPages()
    {
        QFETCH(QString, dossier);
        QFETCH(QSizeF, printable);
        // False for the row with \fs400: RTF counts half points, so that is 200 pt or about 70 mm,
        // more than its 60 mm page can hold. Its lines are cut, and the exact comparison at the
        // end is left out.
        QFETCH(bool, wholeLines);
        FakeMeasurer m;
        CAbonne c;
        c.name = QStringLiteral("N");
        c.dossier = dossier;
        SheetSettings s;
        // Unequal margins show which one is used where: slices on later pages start at 7 mm, and
        // none may pass the page height less 3. The low photo height lets the dossier begin high
        // on the first page.
        s.marginTop = 7;
        s.marginBottom = 3;
        s.photoHeight = 10;
        const PrintLayout job = ContactSheetLayout::layout(c, s, printable, countries(), m);
        QVERIFY(job.pages.size() >= 2);
        const qreal bottom = printable.height() - 3;
        // Taken from the first slice found, so that later pages can be checked to point to the
        // same document and not to a copy.
        std::shared_ptr<const PrintedRichText> text;
        QStringList printed;
        // The end of the previous slice, in document coordinates. The next slice may start further
        // on, over a gap between lines, but not before it, or text would print twice; 1e-9 allows
        // for rounding.
        qreal lastEnd = 0;
        for (int i = 0; i < job.pages.size(); ++i) {
            // The first page may have no room left below the heading for even one line.
            if (i == 0 && count(job.pages[i], LayoutItem::RichText) == 0)
                continue;
            QCOMPARE(count(job.pages[i], LayoutItem::RichText), 1);
            const LayoutItem* slice = itemOf(job.pages[i], LayoutItem::RichText);
            if (!text)
                text = slice->richText;
            // One document shared by the slices, each starting where the one before ended.
            QCOMPARE(slice->richText, text);
            QVERIFY(slice->sliceTop >= lastEnd - 1e-9);
            QVERIFY(slice->rect.height() > 0);
            QVERIFY2(slice->rect.bottom() <= bottom + 1e-9, qPrintable(QString::number(slice->rect.bottom())));
            if (i > 0)
                QCOMPARE(slice->rect.top(), 7.0);
            lastEnd = slice->sliceTop + slice->rect.height();
            printed += text->linesBetween(slice->sliceTop, lastEnd);
        }
        // The last slice has to reach the bottom of the last band, which shows that the job did
        // not stop before the text was finished.
        QCOMPARE(lastEnd, text->bands().last().bottom);
        // The text of a band may hold several lines joined by line feeds, so it is split to match
        // the single lines collected in printed.
        QStringList all;
        for (const PrintedRichText::Band& band : text->bands())
            all += band.text.split(QLatin1Char('\n'));
        // Every line whole on one page: none lost, none twice.
        if (wholeLines)
            QCOMPARE(printed, all);
        else
            QVERIFY(job.pages.size() >= 3);
        QVERIFY(job.pages.first().findText(StringTable::text(1101)));
        QVERIFY(!job.pages[1].findText(StringTable::text(1101)));
    }

    // A dossier far longer than the page limit: the layout ends, at the limit, with the note
    // at the foot of its last page, and the pages before hold the dossier's lines in order.
    void sheetStopsAtThePageLimit_data()
    {
        QTest::addColumn<QString>("dossier");
        QString plain;
        for (int i = 0; i < 40000; ++i)
            plain += QStringLiteral("Ligne %1\r\n").arg(i);
        QTest::newRow("40000 plain lines") << plain;
        QString rich = QStringLiteral("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 ");
        for (int i = 0; i < 20000; ++i)
            rich += QStringLiteral("Paragraphe %1\\par ").arg(i);
        QTest::newRow("20000 RTF paragraphs") << rich + QLatin1Char('}');
    }

    void sheetStopsAtThePageLimit()
    {
        QFETCH(QString, dossier);
        FakeMeasurer m;
        CAbonne c;
        c.name = QStringLiteral("N");
        c.dossier = dossier;
        const QSizeF a4(200, 287);
        const PrintLayout job = ContactSheetLayout::layout(c, SheetSettings(), a4, countries(), m);
        QCOMPARE(job.pages.size(), ContactSheetLayout::MaxPages);
        const QString note = StringTable::text(20484).arg(ContactSheetLayout::MaxPages);
        // Fails if the string has no place marker for arg() to fill, as the note would then not
        // state the limit.
        QVERIFY(note.contains(QString::number(ContactSheetLayout::MaxPages)));
        const LayoutItem* found = job.pages.last().findText(note);
        QVERIFY(found);
        // Below every slice of the dossier on that page, and on the page.
        const LayoutItem* slice = itemOf(job.pages.last(), LayoutItem::RichText);
        QVERIFY(slice);
        // The last slice has to leave room for the note, which may touch the slice's lower edge
        // but not cover it, and must itself end within the page's 287 mm.
        QVERIFY(found->rect.top() >= slice->rect.bottom() - 1e-9);
        QVERIFY(found->rect.bottom() <= a4.height() + 1e-9);
        for (int i = 0; i + 1 < job.pages.size(); ++i)
            QVERIFY(!job.pages[i].findText(note));
        // The text kept is the start of the dossier, whole: the last page ends where its lines do.
        QVERIFY(!slice->richText->isComplete());
        // The document was cut, not just its pages, so it reports itself as incomplete. Its first
        // six letters show that the beginning was kept: Paragr for the RTF row, Ligne and a space
        // for the plain one.
        QCOMPARE(slice->richText->bands().first().text.left(6), dossier.startsWith(u'{') ? QStringLiteral("Paragr") : QStringLiteral("Ligne "));

        // A short dossier has no note.
        c.dossier = QStringLiteral("Court");
        const PrintLayout one = ContactSheetLayout::layout(c, SheetSettings(), a4, countries(), m);
        QCOMPARE(one.pages.size(), 1);
        QVERIFY(!one.pages.first().findText(note));
    }

    void dossierShownAsInTheDossierTab()
    {
        // Plain text takes the same path as rich text, in the default dossier format.
        const PrintedRichText plain(QStringLiteral("Un\r\nDeux\rTrois"), 100);
        QStringList lines;
        for (const PrintedRichText::Band& band : plain.bands())
            lines += band.text;
        // A lone carriage return splits the text like a full break. Comparing the first three
        // bands leaves open whether an empty one follows.
        QCOMPARE(lines.mid(0, 3), QStringList({QStringLiteral("Un"), QStringLiteral("Deux"), QStringLiteral("Trois")}));
        // In RTF one space after a control word belongs to that word, so of the two spaces after
        // \b0 the second is text. \'e9 stands for é, and an unknown group opened with \* is
        // skipped whole, x included, which leaves Zoé fin.
        const PrintedRichText rich(QStringLiteral("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 \\b Zo\\'e9\\b0  {\\*\\ignored x}fin\\par}"), 100);
        QCOMPARE(rich.bands().first().text, QStringLiteral("Zo\u00e9 fin"));
        // sliceEnd gives a negative value when not even the first line fits in the height. With
        // room to spare it returns the end of the text and not the 1000 asked for.
        QVERIFY(rich.sliceEnd(0, 0.1) < 0);
        QCOMPARE(rich.sliceEnd(0, 1000), rich.bands().last().bottom);
        // At the end of the text nextStart answers -1, so a caller can tell that no further page
        // is needed.
        QCOMPARE(rich.nextStart(rich.bands().last().bottom), -1.0);
    }

    void selectionMarginsInWholePixels()
    {
        // The expected figures follow from cutting the pixels per millimetre to a whole number
        // before multiplying: 600 / 25.4 = 23.6 becomes 23, so 10 mm are 230 pixels, or 9.74 mm.
        // At 300 dpi 11.8 becomes 11, hence 110.
        QCOMPARE(SelectionSettings::marginMm(10, 600), 230 * 25.4 / 600);
        QCOMPARE(SelectionSettings::marginMm(0, 600), 0.0);
        QCOMPARE(SelectionSettings::marginMm(10, 300), 110 * 25.4 / 300);
    }

    void selectionBlocks()
    {
        FakeMeasurer m;
        CAbonne a;
        a.name = QStringLiteral("Alpha");
        a.firstName = QStringLiteral("Jean");
        CTelephone t;
        t.number = QStringLiteral("0102");
        t.printFlag = 1;
        CTelephone hidden;
        hidden.number = QStringLiteral("9999");
        a.phones = {t, hidden};
        CAdresse mail = postal(QString(), QStringLiteral("a@b.fr"));
        mail.type = CAdresse::Email;
        a.addresses = {mail};
        CAbonne empty;
        empty.name = QStringLiteral("Vide");
        SelectionSettings s;
        s.marginLeft = 10;
        s.marginTop = 10;
        // Phones follow the print flag, while addresses are all taken. So 9999 has to be missing,
        // and the e-mail address shows, although envelopes pass over that type.
        s.phones = SelectionSettings::PrintList;
        s.addresses = SelectionSettings::All;
        const PrintLayout job = SelectionLayout::layout({&empty, &a}, s, QSizeF(210, 297), countries(), m);
        QCOMPARE(job.pages.size(), 1);
        const LayoutPage& p = job.pages.first();
        // A contact with nothing to print under its name is left out, name included, and takes no
        // room: Alpha, second in the list, still starts at the top margin.
        QVERIFY(!p.findText(QStringLiteral("Vide")));
        const qreal x0 = 230 * 25.4 / 600;
        // Names 10 pt bold: 5 mm; phones 8 pt: 4 mm, c = 1.6 mm.
        QCOMPARE(p.findText(QStringLiteral("Alpha Jean"))->anchor, QPointF(x0, x0));
        QCOMPARE(p.texts(QStringLiteral("0102")).first().anchor, QPointF(x0 + 4 + 30 * 1.6, x0 + 5));
        QVERIFY(p.texts(QStringLiteral("9999")).isEmpty());
        QCOMPARE(p.texts(QStringLiteral("a@b.fr")).first().anchor.y(), x0 + 9);
        // Index 1 is the second icon, the one of the e-mail address; the phone's comes before it.
        QCOMPARE(itemOf(p, LayoutItem::Icon, 1)->iconId, 253);
        const LayoutItem* rule = itemOf(p, LayoutItem::Line);
        QVERIFY(rule);
        // The block ends 5 + 4 + 4 = 13 mm below the margin, and the rule lies a quarter of a name
        // line, 1.25 mm, further down.
        QCOMPARE(rule->rect.top(), x0 + 13 + 5.0 / 4);
        QCOMPARE(rule->rect.right(), 210.0);
    }

    void selectionBlockThatDoesNotFitStartsANewPage()
    {
        FakeMeasurer m;
        // Sized up front, because the loop collects pointers to the elements, and a list that
        // grows may move them.
        QList<CAbonne> contacts(3);
        QList<const CAbonne*> pointers;
        for (int i = 0; i < 3; ++i) {
            contacts[i].name = QStringLiteral("C%1").arg(i);
            for (int k = 0; k < 10; ++k) {
                CTelephone t;
                t.number = QString::number(i * 100 + k);
                contacts[i].phones.append(t);
            }
            pointers.append(&contacts[i]);
        }
        SelectionSettings s;
        s.phones = SelectionSettings::All;
        s.addresses = SelectionSettings::None;
        // Each block: 5 + 10 x 4 = 45 mm, then 2.5 mm of rule; the page is 100 mm high.
        const PrintLayout job = SelectionLayout::layout(pointers, s, QSizeF(210, 100), countries(), m);
        // The second block ends at 92.5 mm and its rule space at 95, so the third would run to 140
        // on a page of 100. It moves as a whole to page 2 and starts at the top, where its name is
        // checked.
        QCOMPARE(job.pages.size(), 2);
        QVERIFY(job.pages[0].findText(QStringLiteral("C1")));
        QCOMPARE(job.pages[1].findText(QStringLiteral("C2"))->anchor.y(), 0.0);
    }
};

// The dossier is laid out with real fonts, which need a GUI application object.
ZORVIK_TEST_MAIN(TestPrintLayout)
#include "tst_printlayout.moc"
