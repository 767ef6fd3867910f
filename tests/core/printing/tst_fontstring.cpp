/*
 * Checks the comma-separated text in which a print font is stored: face, size in tenths of a
 * point, weight, italic, underline, strike-out, colour and character set. A stored string is read
 * over a default string that supplies the fields it lacks. The resulting PrintFont is then
 * compared field by field, written back to text or turned into a French description. The tests
 * share no state, so their order does not matter.
 */
#include "printing/PrintFont.h"

#include <QTest>
#include "TestMain.h"

// Qt Test runs the private slots as tests; a slot whose name ends in _data fills the table for its
// namesake, which then runs once per row.
class TestFontString : public QObject
{
    Q_OBJECT

private slots:
    void reading_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("defaults");
        QTest::addColumn<QString>("face");
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("weight");
        QTest::addColumn<int>("italic");
        QTest::addColumn<int>("underline");
        QTest::addColumn<int>("strikeOut");
        QTest::addColumn<uint>("colour");
        QTest::addColumn<int>("charSet");

        const QString sheet = QString::fromLatin1(FontString::SheetPhone);
        const QString police1 = QString::fromLatin1(FontString::SelectionName);
        const QString police3 = QString::fromLatin1(FontString::SelectionAddress);
        QTest::newRow("default alone") << QString() << sheet << "Times New Roman" << 100 << 400 << 0 << 0 << 0 << 0u << 1;
        QTest::newRow("face and size only") << "Arial,120" << sheet << "Arial" << 120 << 400 << 0 << 0 << 0 << 0u << 1;
        QTest::newRow("face only") << "Courier" << police1 << "Courier" << 100 << 700 << 0 << 0 << 0 << 0u << 0;
        QTest::newRow("every field") << "Verdana,95,300,1,1,1,255,2" << sheet << "Verdana" << 95 << 300 << 1 << 1 << 1 << 255u << 2;
        // Empty fields are skipped and do not count as positions, so 120 is still the size. A
        // middle field therefore cannot be left blank to keep its default.
        QTest::newRow("doubled commas") << "Arial,,120,,700" << sheet << "Arial" << 120 << 700 << 0 << 0 << 0 << 0u << 1;
        QTest::newRow("leading comma") << ",Arial,90" << sheet << "Arial" << 90 << 400 << 0 << 0 << 0 << 0u << 1;
        // Numbers are taken from their leading digits, so 12abc is 12. A field without any gives
        // 0, as in the next row, and not the default size of 100.
        QTest::newRow("leading digits") << "Arial,12abc,700x,1z" << sheet << "Arial" << 12 << 700 << 1 << 0 << 0 << 0u << 1;
        QTest::newRow("no digits") << "Arial,abc" << sheet << "Arial" << 0 << 400 << 0 << 0 << 0 << 0u << 1;
        // 4294967295 is 2^32 - 1, too large for a signed 32-bit integer, so the colour has to be
        // parsed as unsigned.
        QTest::newRow("colour unsigned") << "Arial,80,400,0,0,0,4294967295" << police3 << "Arial" << 80 << 400 << 0 << 0 << 0 << 4294967295u << 0;
        QTest::newRow("eight zeros") << "Arial,80,400,0,0,0,00000000" << police3 << "Arial" << 80 << 400 << 0 << 0 << 0 << 0u << 0;
        QTest::newRow("selection italic default") << "Times" << police3 << "Times" << 80 << 400 << 1 << 0 << 0 << 0u << 0;
    }

    void reading()
    {
        QFETCH(QString, stored);
        QFETCH(QString, defaults);
        const PrintFont f = FontString::read(stored, defaults);
        QTEST(f.face(), "face");
        QTEST(static_cast<int>(f.pointSize), "size");
        QTEST(static_cast<int>(f.logFont.weight), "weight");
        QTEST(static_cast<int>(f.logFont.italic), "italic");
        QTEST(static_cast<int>(f.logFont.underline), "underline");
        QTEST(static_cast<int>(f.logFont.strikeOut), "strikeOut");
        QTEST(static_cast<uint>(f.colour), "colour");
        QTEST(static_cast<int>(f.logFont.charSet), "charSet");
        // Without a device the height field holds the size itself.
        QCOMPARE(f.logFont.height, f.pointSize);
    }

    void heightForADevice_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("dpi");
        QTest::addColumn<int>("height");
        // The height is minus size x dpi / 720, since a point is 1/72 inch and the size counts
        // tenths: 120 x 96 / 720 = 16. The third row gives 13.33, the last 12.5.
        QTest::newRow("12 pt at 96 dpi") << 120 << 96 << -16;
        QTest::newRow("12 pt at 600 dpi") << 120 << 600 << -100;
        QTest::newRow("10 pt at 96 dpi, rounded") << 100 << 96 << -13;
        QTest::newRow("12.5 pt at 72 dpi, half away from zero") << 125 << 72 << -13;
    }

    void heightForADevice()
    {
        QFETCH(int, size);
        QFETCH(int, dpi);
        const PrintFont f = FontString::read(QStringLiteral("Arial,") + QString::number(size),
                                             QString::fromLatin1(FontString::SheetName), dpi);
        QTEST(static_cast<int>(f.logFont.height), "height");
    }

    void writing()
    {
        PrintFont f = FontString::read(QStringLiteral("Arial,125,700,1,0,1,16711680,0"),
                                       QString::fromLatin1(FontString::SheetName));
        QCOMPARE(FontString::write(f, true), QStringLiteral("Arial,125,700,1,0,1,16711680,0"));
        // Without the character set the string ends after the colour, and a later read takes that
        // field from its defaults.
        QCOMPARE(FontString::write(f, false), QStringLiteral("Arial,125,700,1,0,1,16711680"));
        // What is written reads back the same.
        QCOMPARE(FontString::read(FontString::write(f, true), QString::fromLatin1(FontString::SheetName)), f);
    }

    void description_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("text");
        QTest::newRow("plain") << "Times New Roman,80,400,0,0,0,0" << "(Times New Roman, 8.0 pts)";
        QTest::newRow("bold") << "Arial,100,700,0,0,0,0" << "(Arial, 10.0 pts, Gras)";
        QTest::newRow("every effect") << "Arial,125,800,1,1,1,0" << "(Arial, 12.5 pts, Gras, Italique, Souligné, Barré)";
        QTest::newRow("percent in the face") << "A%s%d,90,400,1,0,0,0" << "(A%s%d, 9.0 pts, Italique)";
    }

    void description()
    {
        QFETCH(QString, stored);
        QTEST(FontString::describe(FontString::read(stored, QString::fromLatin1(FontString::SelectionName))), "text");
    }

    void colours()
    {
        PrintFont f;
        // Red is in the lowest byte and blue in the third, the reverse of 0xRRGGBB, so red is 0x11
        // here and blue 0x33.
        f.colour = 0x00332211;
        QCOMPARE(f.color(), QColor(0x11, 0x22, 0x33));
        QCOMPARE(PrintFont::colorRef(QColor(0x11, 0x22, 0x33)), 0x00332211u);
    }
};

ZORVIK_TEST_GUILESS_MAIN(TestFontString)
#include "tst_fontstring.moc"
