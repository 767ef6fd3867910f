/*
 * Checks CImage end to end: pictures are saved, loaded, serialized, pasted, placed and drawn, and
 * the results are compared pixel by pixel or byte by byte. Source pictures come from make() or a
 * DibBuilder as DIB bytes, pass through SaveToMemory or SaveFile, and come back through
 * LoadFromMemory or LoadFile into a second CImage. Besides these round trips, Qt's own readers and
 * writers serve as an outside judge, and hand-built or damaged bytes test how loading fails. Tests
 * build their own pictures and temporary folders, so they share no state and can run in any order.
 */
#include "image_test_helper.h"

#include "data/ArchiveReader.h"
#include "data/ArchiveWriter.h"
#include "images/CImage.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>
#include "TestMain.h"

using namespace TestImages;

// Qt Test runs a slot once for each row that the slot of the same name ending in _data adds, and
// once in total where there is no such slot. A new test must therefore stand under private slots,
// and its data slot must keep the matching name.
class TestCImage : public QObject
{
    Q_OBJECT

private slots:
    void roundTrip_data();
    void roundTrip();
    void jpegRoundTrip_data();
    void jpegRoundTrip();
    void refusedKinds_data();
    void refusedKinds();
    void defaultResolution();
    void os2BmpReadsWithDefaultResolution();
    void rleBmpBytes();
    void shortTablesAndLongHeadersReadBack_data();
    void shortTablesAndLongHeadersReadBack();
    void pcxLineSize();
    void pcxGreyKinds();
    void jpegMarkerCheck();
    void gifTransparencyThroughStoredAndClipboardForms();
    void gifInterlaced();
    void pngTransparency_data();
    void pngTransparency();
    void tgaOrigin_data();
    void tgaOrigin();
    void qtReadsOurFiles_data();
    void qtReadsOurFiles();
    void weReadQtFiles_data();
    void weReadQtFiles();
    void storedFormKeepsExtraBytes();
    void storedFormSkipsUnknownTags();
    void clipboardPaste_data();
    void clipboardPaste();
    void failedLoadLeavesImage();
    void saveFileFailures();
    void damagedFilesFail_data();
    void damagedFilesFail();
    void hostileHeaders_data();
    void hostileHeaders();
    void placement_data();
    void placement();
    void drawTransparency();
    void setResolution();
};

// Values are streamed into a row in the order of the addColumn calls, and the test fetches them by
// column name. Changing a name or type here without changing the matching QFETCH stops the test at
// run time.
void TestCImage::roundTrip_data()
{
    QTest::addColumn<int>("bits");
    QTest::addColumn<int>("format");
    QTest::addColumn<int>("option");
    QTest::addColumn<int>("width");

    // The widths exercise row padding. A 13-pixel row ends inside a byte at 1 and 4 bits and takes
    // 39 bytes at 24 bits, padded to 40 in a DIB. A 40-pixel row needs padding only at 1 bit,
    // where 5 bytes become 8.
    const int widths[] = {1, 13, 40};
    struct Case { const char* name; int format; int option; QList<int> bits; };
    // Each entry gives a format code, the option passed to the writer and the bit counts to try.
    // Code 5, JPEG, is absent because this test demands a difference of 0, which lossy coding
    // can't give; jpegRoundTrip() covers it with a tolerance.
    const Case cases[] = {
        {"bmp", 0, 0, {1, 4, 8, 24}}, {"os2", 1, 0, {1, 4, 8, 24}}, {"rle", 2, 0, {4, 8}},
        {"pcx", 3, 0, {4, 8, 24}},    {"gif", 4, 0, {1, 4, 8}},     {"tiff-none", 6, 0, {1, 4, 8, 24}},
        {"tiff-packbits", 6, 1, {1, 4, 8, 24}}, {"tiff-lzw", 6, 2, {1, 4, 8, 24}},
        {"tga-raw", 7, 0, {8, 24}},   {"tga-rle", 7, 1, {8, 24}},   {"png", 8, 0, {1, 4, 8, 24}},
    };
    // The 36 pairs of case and bit count times three widths give 108 rows, named like
    // "tiff-lzw-24-w13"; the PCX row below makes 109.
    for (const Case& c : cases)
        for (int bits : c.bits)
            for (int w : widths)
                QTest::addRow("%s-%d-w%d", c.name, bits, w) << bits << c.format << c.option << w;
    // PCX keeps black and white for 1-bit pictures, which is what our picture holds.
    QTest::addRow("pcx-1") << 1 << 3 << 0 << 21;
}

void TestCImage::roundTrip()
{
    QFETCH(int, bits);
    QFETCH(int, format);
    QFETCH(int, option);
    QFETCH(int, width);
    const CImage original = make(width, 9, bits);
    QByteArray bytes;
    QVERIFY(original.SaveToMemory(bytes, format, option));
    CImage back;
    QVERIFY(back.LoadFromMemory(bytes));
    // The new picture was told nothing about the format, so this code can only come from what the
    // loader recognised in the bytes.
    QCOMPARE(back.formatCode(), format);
    QCOMPARE(back.width(), width);
    QCOMPARE(back.height(), 9);
    QCOMPARE(maxDifference(pixels(back), pixels(original)), 0);

    // The file path gives the same bytes as memory.
    QTemporaryDir dir;
    // SaveFile needs a copy that can change: on success it sets the picture's format code to the
    // saved format. SaveToMemory above works on the const original.
    CImage saved = original;
    const QString path = dir.filePath(QStringLiteral("p.img"));
    QVERIFY(saved.SaveFile(path, format, option));
    QCOMPARE(saved.formatCode(), format);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), bytes);
    CImage fromFile;
    QVERIFY(fromFile.LoadFile(path));
    // Comparing the whole DIB is stricter than comparing colours: header, palette and row padding
    // must also match between the two ways of loading.
    QCOMPARE(fromFile.dib(), back.dib());
}

void TestCImage::jpegRoundTrip_data()
{
    QTest::addColumn<bool>("grey");
    // A tiffOption of -1 selects a plain JPEG file; any other value goes to the TIFF writer as its
    // option, here 3 for JPEG inside TIFF.
    QTest::addColumn<int>("tiffOption");
    QTest::newRow("colour") << false << -1;
    QTest::newRow("grey") << true << -1;
    QTest::newRow("tiff-jpeg-colour") << false << 3;
}

void TestCImage::jpegRoundTrip()
{
    QFETCH(bool, grey);
    QFETCH(int, tiffOption);
    // A smooth picture: JPEG keeps it within a few levels at quality 95.
    DibBuilder b;
    QVERIFY(b.create(32, 24, grey ? 8 : 24, grey ? 256 : 0, 3780, 3780));
    for (int i = 0; grey && i < 256; ++i)
        b.setPaletteColour(i, i, i, i);
    for (int y = 0; y < 24; ++y) {
        uchar* r = b.row(y);
        for (int x = 0; x < 32; ++x) {
            if (grey) {
                // The largest value is 31 * 4 + 23 * 2 = 170, so the byte doesn't wrap. A jump
                // from 255 to 0 would be a sharp edge, which JPEG blurs by far more than the
                // tolerance.
                r[x] = static_cast<uchar>(x * 4 + y * 2);
            } else {
                // These stay below 256 too, for the same reason: at most 186, 184 and 131.
                r[x * 3] = static_cast<uchar>(x * 6);
                r[x * 3 + 1] = static_cast<uchar>(y * 8);
                r[x * 3 + 2] = static_cast<uchar>(100 + x);
            }
        }
    }
    CImage original;
    original.SetFromDib(b.take());
    QByteArray bytes;
    const int format = tiffOption < 0 ? CImage::Jpeg : CImage::Tiff;
    // The last argument means something different for each format: quality for JPEG, the kind of
    // compression for TIFF.
    QVERIFY(original.SaveToMemory(bytes, format, tiffOption < 0 ? 95 : tiffOption));
    CImage back;
    QVERIFY(back.LoadFromMemory(bytes));
    QCOMPARE(back.formatCode(), format);
    QCOMPARE(back.pixelKind(), grey ? int(CImage::Grey8) : int(CImage::Rgb24));
    QVERIFY(maxDifference(pixels(back), pixels(original)) <= 12);
    if (format == CImage::Jpeg) {
        // 3780 pixels per metre is 96 dots per inch, which reads back as 3780.
        QCOMPARE(back.xResolution(), 3780);
        // The tag sits at offset 6, behind the 2-byte start of image, the 2-byte APP0 marker and
        // the 2-byte segment length.
        QCOMPARE(bytes.mid(6, 4), QByteArray("JFIF"));
    }
}

void TestCImage::refusedKinds_data()
{
    QTest::addColumn<int>("bits");
    QTest::addColumn<int>("format");
    QTest::addColumn<int>("option");
    // These are pairs the writers must turn down because of the pixel kind, such as 24-bit pixels
    // in a GIF, whose palette ends at 256 colours. The last row is different: 8-bit TIFF is fine,
    // but option 9 is not accepted.
    QTest::newRow("1-bit jpeg") << 1 << 5 << 80;
    QTest::newRow("4-bit jpeg") << 4 << 5 << 80;
    QTest::newRow("colour 8-bit jpeg") << 8 << 5 << 80;
    QTest::newRow("1-bit tga") << 1 << 7 << 0;
    QTest::newRow("4-bit tga rle") << 4 << 7 << 1;
    QTest::newRow("24-bit gif") << 24 << 4 << 0;
    QTest::newRow("24-bit rle bmp") << 24 << 2 << 0;
    QTest::newRow("1-bit rle bmp") << 1 << 2 << 0;
    QTest::newRow("24-bit tiff ccitt") << 24 << 6 << 4;
    QTest::newRow("tiff option 9") << 8 << 6 << 9;
}

void TestCImage::refusedKinds()
{
    QFETCH(int, bits);
    QFETCH(int, format);
    QFETCH(int, option);
    CImage image = make(16, 8, bits);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("refused"));
    QVERIFY(!image.SaveFile(path, format, option));
    // A refused save must not even create the file, and the picture's format code must stay as it
    // was.
    QVERIFY(!QFile::exists(path));
    QCOMPARE(image.formatCode(), int(CImage::NoFormat));
    // The buffer starts with one byte in it, so finding it empty afterwards proves that a refused
    // save clears it.
    QByteArray bytes("x");
    QVERIFY(!image.SaveToMemory(bytes, format, option));
    QVERIFY(bytes.isEmpty());
}

void TestCImage::defaultResolution()
{
    // The picture carries a resolution of 0 both ways, and loading the saved file must give 2954
    // instead.
    CImage image = make(5, 4, 24, false, 0);
    QByteArray bytes;
    QVERIFY(image.SaveToMemory(bytes, CImage::BmpWindows, 0));
    CImage back;
    QVERIFY(back.LoadFromMemory(bytes));
    QCOMPARE(back.xResolution(), 2954);
    QCOMPARE(back.yResolution(), 2954);

    // One direction at 0 is enough to reset both.
    qToLittleEndian<qint32>(5000, bytes.data() + 14 + 24);
    // The patched field, at offset 38 of the file, is the horizontal resolution. The vertical one
    // behind it still holds 0, so the loader must give up the 5000 as well.
    QVERIFY(back.LoadFromMemory(bytes));
    QCOMPARE(back.xResolution(), 2954);
    QCOMPARE(back.yResolution(), 2954);
}

void TestCImage::os2BmpReadsWithDefaultResolution()
{
    // The resolution of 5000 is there to be lost: the 12-byte OS/2 header has no field for it, so
    // the loader falls back to 2954.
    CImage image = make(7, 3, 8, false, 5000);
    QByteArray bytes;
    QVERIFY(image.SaveToMemory(bytes, CImage::BmpOs2, 0));
    // The file is 14 + 12 header bytes, 256 palette entries of 3 bytes each and three rows of 7
    // pixels padded to 8, 818 bytes in all. The pixel offset checked next is the same sum without
    // the rows, 794.
    QCOMPARE(bytes.size(), 14 + 12 + 256 * 3 + 8 * 3);
    QCOMPARE(qFromLittleEndian<quint32>(bytes.constData() + 10), 26u + 256 * 3);
    CImage back;
    QVERIFY(back.LoadFromMemory(bytes));
    QCOMPARE(back.formatCode(), int(CImage::BmpOs2));
    QCOMPARE(back.xResolution(), 2954);
    QCOMPARE(back.pixelKind(), int(CImage::Palette8));
}

void TestCImage::rleBmpBytes()
{
    // One 8-bit row: 5 equal pixels then 4 distinct ones.
    DibBuilder b;
    QVERIFY(b.create(9, 1, 8, 256));
    uchar* r = b.row(0);
    const uchar row[9] = {7, 7, 7, 7, 7, 1, 2, 3, 4};
    memcpy(r, row, 9);
    CImage image;
    image.SetFromDib(b.take());
    QByteArray bytes;
    QVERIFY(image.SaveToMemory(bytes, CImage::BmpRle, 0));
    const QByteArray pixelsPart = bytes.mid(54 + 256 * 4);
    // The bytes read: a run of 5 pixels of value 7; 00 04 for four literal pixels, then those
    // pixels, an even count that needs no padding; 00 00 for end of line; 00 01 for end of bitmap.
    // That is 2 + 2 + 4 + 2 + 2 = 12 bytes.
    QCOMPARE(pixelsPart, QByteArray::fromHex("0507" "0004" "01020304" "0000" "0001"));
    // The file size field holds the real size of the file; the compression is RLE8.
    QCOMPARE(qFromLittleEndian<quint32>(bytes.constData() + 2), 54u + 256 * 4 + 12);
    QCOMPARE(qFromLittleEndian<quint32>(bytes.constData() + 30), 1u);
    // The image size field counts the compressed bytes alone, without headers or palette.
    QCOMPARE(qFromLittleEndian<quint32>(bytes.constData() + 34), 12u);
}

void TestCImage::shortTablesAndLongHeadersReadBack_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<bool>("longHeader");
    // The loop walks the format codes 0 to 8. Two are left out, so seven formats get two rows
    // each.
    for (int format = 0; format <= 8; ++format) {
        if (format == CImage::Jpeg || format == CImage::Tga)
            continue; // they refuse 4-bit colour pictures
        QTest::addRow("short table, format %d", format) << format << false;
        QTest::addRow("124-byte header, format %d", format) << format << true;
    }
}

void TestCImage::shortTablesAndLongHeadersReadBack()
{
    QFETCH(int, format);
    QFETCH(bool, longHeader);
    // A 4-bit bitmap whose table holds 3 colours, as a pasted or stored bitmap may be.
    DibBuilder b;
    QVERIFY(b.create(7, 3, 4, 3));
    b.setPaletteColour(0, 10, 20, 30);
    b.setPaletteColour(1, 200, 100, 0);
    b.setPaletteColour(2, 255, 255, 255);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 7; ++x)
            b.setIndex(b.row(y), x, (x + y) % 3);
    QByteArray dib = b.take();
    if (longHeader) {
        // The 84 zero bytes go between the 40-byte header and the colour table, which moves the
        // table to offset 124. The size field must be raised with it, because it tells a reader
        // where the table starts.
        dib.insert(40, QByteArray(84, '\0'));
        qToLittleEndian<quint32>(124, dib.data());
    }
    CImage image;
    image.SetFromDib(dib);
    QCOMPARE(image.width(), 7);
    QByteArray bytes;
    QVERIFY(image.SaveToMemory(bytes, format, 0));
    CImage back;
    QVERIFY(back.LoadFromMemory(bytes));
    QCOMPARE(maxDifference(pixels(back), pixels(image)), 0);
}

void TestCImage::pcxLineSize()
{
    CImage image = make(10, 3, 4);
    QByteArray bytes;
    QVERIFY(image.SaveToMemory(bytes, CImage::Pcx, 0));
    // At 4 bits the picture is written as four planes of one bit each. Ten pixels then need 10
    // bits per plane, so a line takes 2 bytes, already the even count PCX asks for. The resolution
    // is written in dots per inch: 3780 * 0.0254 is about 96.
    QCOMPARE(int(uchar(bytes.at(3))), 1); // bits per pixel per plane
    QCOMPARE(int(uchar(bytes.at(65))), 4); // planes
    QCOMPARE(qFromLittleEndian<quint16>(bytes.constData() + 66), quint16(2));
    QCOMPARE(qFromLittleEndian<quint16>(bytes.constData() + 12), quint16(96)); // 3780 ppm
}

void TestCImage::pcxGreyKinds()
{
    CImage grey = make(6, 2, 8, true);
    CImage back;
    QByteArray bytes;
    // The detour through PNG is what gives the picture its Grey8 kind, since a PNG file states
    // that its pixels are grey. The PCX save further down starts from that loaded picture.
    QVERIFY(grey.SaveToMemory(bytes, CImage::Png, 0)); // read back as kind 3
    QVERIFY(back.LoadFromMemory(bytes));
    QCOMPARE(back.pixelKind(), int(CImage::Grey8));
    QVERIFY(back.SaveToMemory(bytes, CImage::Pcx, 0));
    // The word at offset 68 is the PCX palette type, where 2 means greyscale. The kind checked
    // after the next load depends on it surviving in the file.
    QCOMPARE(qFromLittleEndian<quint16>(bytes.constData() + 68), quint16(2));
    QVERIFY(back.LoadFromMemory(bytes));
    QCOMPARE(back.pixelKind(), int(CImage::Grey8));
    QCOMPARE(maxDifference(pixels(back), pixels(grey)), 0);
}

void TestCImage::jpegMarkerCheck()
{
    QByteArray bytes;
    // The copies below are patched by position: bytes 0 and 1 are the start of image, 2 and 3 the
    // first marker, 4 and 5 its length, and 6 to 9 the tag. Loading the unpatched file first shows
    // that a later refusal comes from the patch.
    QVERIFY(make(8, 8, 24).SaveToMemory(bytes, CImage::Jpeg, 80));
    CImage image;
    QVERIFY(image.LoadFromMemory(bytes));
    QByteArray notApp = bytes;
    notApp[3] = char(0xDB); // a quantisation table right after the start of image
    QVERIFY(!image.LoadFromMemory(notApp));
    QByteArray noTag = bytes;
    noTag.replace(6, 4, "ABCD");
    QVERIFY(!image.LoadFromMemory(noTag));
    QByteArray exif = bytes;
    exif.replace(6, 4, "exif"); // case ignored
    QVERIFY(image.LoadFromMemory(exif));
}

void TestCImage::gifTransparencyThroughStoredAndClipboardForms()
{
    CImage image = make(12, 5, 8);
    image.SetTransparency(5, true);
    QByteArray bytes;
    QVERIFY(image.SaveToMemory(bytes, CImage::Gif, 0));
    // The signature stays GIF87a even with a transparent colour set, and the loader still has to
    // find that colour.
    QVERIFY(bytes.startsWith("GIF87a"));
    CImage gif;
    QVERIFY(gif.LoadFromMemory(bytes));
    // Bit 31 says that transparency is on; the lower bits hold the colour, here palette index 5.
    QCOMPARE(gif.transparency(), 0x80000005u);

    ArchiveWriter w;
    gif.Serialize(w);
    // Behind the size DWORD comes tag 0, then the WORD length 4, then the DWORD 0x80000005 in
    // little-endian order, and last tag 1, which ends the list and has no length.
    QCOMPARE(w.bytes().mid(4, 8), QByteArray::fromHex("00040005000080" "01"));
    ArchiveReader r(w.bytes());
    CImage stored;
    QVERIFY(stored.Serialize(r));
    QVERIFY(r.atEnd());
    QCOMPARE(stored.transparency(), 0x80000005u);
    // The stored form carries the bitmap and its transparency but neither pixel kind nor file
    // format. The pictures still compare equal below, so the comparison must not take in the
    // format code.
    QCOMPARE(stored.pixelKind(), int(CImage::OtherKind));
    QCOMPARE(stored.formatCode(), int(CImage::NoFormat));
    QVERIFY(stored == gif);

    // The clipboard text is a fixed prefix followed by items: a letter, a decimal value and a
    // closing brace. The bitmap itself travels separately as a DIB.
    QCOMPARE(gif.clipboardText(), QStringLiteral("##CIMAGE?EXTRAINFOS#T5}"));
    CImage pasted;
    QVERIFY(pasted.pasteFromClipboard(gif.clipboardDib(), gif.clipboardText()));
    QCOMPARE(pasted.transparency(), 0x80000005u);
    QCOMPARE(pasted.dib(), gif.dib());
}

void TestCImage::gifInterlaced()
{
    // Written with its rows in interlace order, then flagged as interlaced: the reader must
    // put every row back in its place.
    const CImage original = make(6, 11, 8);
    const QImage want = pixels(original);
    static const int starts[4] = {0, 4, 2, 1};
    static const int steps[4] = {8, 8, 4, 2};
    // For 11 rows the four passes give 0, 8, then 4, then 2, 6, 10, then 1, 3, 5, 7, 9, so each
    // row appears exactly once.
    QList<int> order;
    for (int pass = 0; pass < 4; ++pass)
        for (int y = starts[pass]; y < 11; y += steps[pass])
            order.append(y);
    const QByteArray dib = original.dib();
    QByteArray shuffledDib = dib;
    const qsizetype pixelsAt = 40 + 256 * 4;
    // DIB rows are stored bottom up, so row y starts at 8 * (10 - y), with 6 pixels padded to 8
    // bytes. For k = 1 the order names row 8, and the copy goes from slot 2 to slot 9.
    for (int k = 0; k < 11; ++k)
        memcpy(shuffledDib.data() + pixelsAt + 8 * (10 - k), dib.constData() + pixelsAt + 8 * (10 - order[k]), 8);
    CImage shuffled;
    shuffled.SetFromDib(shuffledDib);
    QByteArray bytes;
    QVERIFY(shuffled.SaveToMemory(bytes, CImage::Gif, 0));
    // The image descriptor follows the 6-byte signature, the 7-byte screen descriptor and the
    // global table directly, because without transparency no extension block comes in between. The
    // comma checked next marks its start.
    const qsizetype descriptor = 13 + 256 * 3;
    QCOMPARE(bytes.at(descriptor), ',');
    // The flags are the last byte of the descriptor, after the comma and four 2-byte fields; 0x40
    // is the interlace bit.
    bytes[descriptor + 9] = char(0x40);
    CImage back;
    QVERIFY(back.LoadFromMemory(bytes));
    QCOMPARE(maxDifference(pixels(back), want), 0);
}

void TestCImage::pngTransparency_data()
{
    QTest::addColumn<int>("bits");
    QTest::addColumn<bool>("grey");
    QTest::addColumn<quint32>("colour");
    QTest::addColumn<quint32>("expected");
    QTest::newRow("24-bit") << 24 << false << 0x00332211u << 0x80332211u;
    QTest::newRow("grey 8-bit") << 8 << true << 7u << 0x80000007u;
    QTest::newRow("1-bit") << 1 << false << 1u << 0x80000001u;
    // A colour picture with a palette is saved without its transparent colour, so this row expects
    // 0, with bit 31 clear too.
    QTest::newRow("palette written without it") << 8 << false << 3u << 0u;
}

void TestCImage::pngTransparency()
{
    QFETCH(int, bits);
    QFETCH(bool, grey);
    QFETCH(quint32, colour);
    QFETCH(quint32, expected);
    CImage image = make(9, 4, bits, grey);
    image.SetTransparency(colour, true);
    QByteArray bytes;
    QVERIFY(image.SaveToMemory(bytes, CImage::Png, 0));
    CImage back;
    QVERIFY(back.LoadFromMemory(bytes));
    QCOMPARE(back.transparency(), expected);
    // PNG stores the resolution in pixels per metre, so the value returns exactly, with no
    // rounding through dots per inch.
    QCOMPARE(back.xResolution(), 3780);
}

void TestCImage::tgaOrigin_data()
{
    QTest::addColumn<int>("descriptor");
    QTest::newRow("bottom-left") << 0x00;
    QTest::newRow("top-left") << 0x20;
    QTest::newRow("bottom-right") << 0x10;
    QTest::newRow("top-right") << 0x30;
}

void TestCImage::tgaOrigin()
{
    QFETCH(int, descriptor);
    // 2 x 2 true colour, raw, pixels stored in file order A B / C D.
    QByteArray bytes(18, '\0');
    // Byte 2 is the image type, 2 for raw true colour. Bytes 12 and 14 are the low bytes of width
    // and height, 16 the bits per pixel, and 17 the descriptor, whose bits 0x20 and 0x10 place the
    // first pixel.
    bytes[2] = 2;
    bytes[12] = 2;
    bytes[14] = 2;
    bytes[16] = 24;
    bytes[17] = char(descriptor);
    // Pixels are stored blue, green, red, so A is red, B green, C blue and D white.
    bytes += QByteArray::fromHex("0000ff" "00ff00" "ff0000" "ffffff");
    CImage image;
    QVERIFY(image.LoadFromMemory(bytes));
    QCOMPARE(image.formatCode(), int(CImage::Tga));
    const QImage q = image.toQImage();
    const QRgb a = qRgb(255, 0, 0), b = qRgb(0, 255, 0), c = qRgb(0, 0, 255), d = qRgb(255, 255, 255);
    const bool top = descriptor & 0x20, right = descriptor & 0x10;
    // The first stored row is the top row only with the top-to-bottom bit.
    const QRgb row0[2] = {right ? b : a, right ? a : b};
    const QRgb row1[2] = {right ? d : c, right ? c : d};
    // With descriptor 0x00 the first stored row is the lower one: A and B are expected at y = 1, C
    // and D at y = 0. With 0x10 set, each row is mirrored as well.
    const int firstY = top ? 0 : 1;
    QCOMPARE(q.pixel(0, firstY), row0[0]);
    QCOMPARE(q.pixel(1, firstY), row0[1]);
    QCOMPARE(q.pixel(0, 1 - firstY), row1[0]);
    QCOMPARE(q.pixel(1, 1 - firstY), row1[1]);
}

void TestCImage::qtReadsOurFiles_data()
{
    QTest::addColumn<int>("bits");
    QTest::addColumn<int>("format");
    QTest::addColumn<int>("option");
    QTest::addColumn<QByteArray>("qtFormat");
    QTest::newRow("bmp 24") << 24 << 0 << 0 << QByteArray("bmp");
    QTest::newRow("bmp 4") << 4 << 0 << 0 << QByteArray("bmp");
    QTest::newRow("rle8") << 8 << 2 << 0 << QByteArray("bmp");
    QTest::newRow("rle4") << 4 << 2 << 0 << QByteArray("bmp");
    QTest::newRow("gif 8") << 8 << 4 << 0 << QByteArray("gif");
    QTest::newRow("gif 1") << 1 << 4 << 0 << QByteArray("gif");
    QTest::newRow("png 24") << 24 << 8 << 0 << QByteArray("png");
    QTest::newRow("png 4") << 4 << 8 << 0 << QByteArray("png");
    QTest::newRow("png 1") << 1 << 8 << 0 << QByteArray("png");
    QTest::newRow("tiff lzw") << 24 << 6 << 2 << QByteArray("tiff");
    // Qt reads uncompressed true-colour TGA only.
    QTest::newRow("tga") << 24 << 7 << 0 << QByteArray("tga");
}

// A mistake shared by our writer and our loader would go unseen in a round trip; here Qt decodes
// the file and must find the same colours.
void TestCImage::qtReadsOurFiles()
{
    QFETCH(int, bits);
    QFETCH(int, format);
    QFETCH(int, option);
    QFETCH(QByteArray, qtFormat);
    // Which formats Qt can read depends on the plugins installed, so a missing one skips the row
    // instead of failing it.
    if (!QImageReader::supportedImageFormats().contains(qtFormat))
        QSKIP("Qt has no reader for this format here");
    const CImage image = make(37, 13, bits);
    QByteArray bytes;
    QVERIFY(image.SaveToMemory(bytes, format, option));
    QImage q;
    QVERIFY(q.loadFromData(bytes, qtFormat.constData()));
    QCOMPARE(maxDifference(q.convertToFormat(QImage::Format_RGB32), pixels(image)), 0);
}

void TestCImage::weReadQtFiles_data()
{
    QTest::addColumn<QByteArray>("qtFormat");
    QTest::addColumn<int>("format");
    QTest::addColumn<int>("tolerance");
    QTest::newRow("bmp") << QByteArray("bmp") << 0 << 0;
    QTest::newRow("png") << QByteArray("png") << 8 << 0;
    // make() draws strong changes between neighbouring pixels, which JPEG can't keep, hence the
    // wide tolerance. The other formats lose nothing and must match exactly.
    QTest::newRow("jpeg") << QByteArray("jpg") << 5 << 40;
    QTest::newRow("tiff") << QByteArray("tiff") << 6 << 0;
}

void TestCImage::weReadQtFiles()
{
    QFETCH(QByteArray, qtFormat);
    QFETCH(int, format);
    QFETCH(int, tolerance);
    if (!QImageWriter::supportedImageFormats().contains(qtFormat))
        QSKIP("Qt has no writer for this format here");
    QImage q = pixels(make(21, 10, 24)).convertToFormat(QImage::Format_RGB888);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    QVERIFY(buffer.open(QIODevice::WriteOnly));
    QVERIFY(q.save(&buffer, qtFormat.constData()));
    CImage image;
    QVERIFY(image.LoadFromMemory(bytes));
    QCOMPARE(image.formatCode(), format);
    QVERIFY(maxDifference(pixels(image), q.convertToFormat(QImage::Format_RGB32)) <= tolerance);
}

void TestCImage::storedFormKeepsExtraBytes()
{
    CImage image = make(3, 2, 24);
    // The picture takes 40 header bytes and two rows of 12, so the block is 64 + 5 = 69 bytes. Its
    // size is written without bit 31, which means that the block follows at once, with no tags.
    QByteArray block = image.dib() + QByteArray("EXTRA");
    ArchiveWriter w;
    w.writeDword(static_cast<quint32>(block.size()));
    w.writeBytes(block);
    ArchiveReader r(w.bytes());
    CImage stored;
    QVERIFY(stored.Serialize(r));
    QCOMPARE(stored.dib(), block);
    QCOMPARE(stored.width(), 3);
    ArchiveWriter again;
    stored.Serialize(again);
    QCOMPARE(again.bytes(), w.bytes());

    // No photo: a single DWORD 0.
    ArchiveWriter empty;
    CImage().Serialize(empty);
    QCOMPARE(empty.bytes(), QByteArray(4, '\0'));
}

void TestCImage::storedFormSkipsUnknownTags()
{
    const CImage image = make(2, 2, 8);
    ArchiveWriter w;
    // Bit 31 of the size announces tags before the bitmap. Tag 7 is unknown, so the loader must
    // use its length of 3 to step over "abc" and reach the end tag 1; otherwise the bitmap would
    // be read from the wrong place.
    w.writeDword(static_cast<quint32>(image.dib().size()) | 0x80000000u);
    w.writeByte(7);
    w.writeWord(3);
    w.writeBytes("abc");
    w.writeByte(1);
    w.writeBytes(image.dib());
    ArchiveReader r(w.bytes());
    CImage stored;
    QVERIFY(stored.Serialize(r));
    QCOMPARE(stored.transparency(), 0u);
    QCOMPARE(stored.dib(), image.dib());

    // A tag 0 whose value lacks bit 31 means transparency off.
    ArchiveWriter off;
    off.writeDword(static_cast<quint32>(image.dib().size()) | 0x80000000u);
    off.writeByte(0);
    off.writeWord(4);
    off.writeDword(0x00000007u);
    off.writeByte(1);
    off.writeBytes(image.dib());
    ArchiveReader offReader(off.bytes());
    QVERIFY(stored.Serialize(offReader));
    QCOMPARE(stored.transparency(), 0u);
    QVERIFY(!stored.isTransparent());

    // A tag with no bitmap is no photo at all.
    ArchiveWriter emptyTagged;
    // Without bit 31 the size is 0, so there is no bitmap for the transparency to belong to, and
    // both must come out empty.
    emptyTagged.writeDword(0x80000000u);
    emptyTagged.writeByte(0);
    emptyTagged.writeWord(4);
    emptyTagged.writeDword(0x80000003u);
    emptyTagged.writeByte(1);
    ArchiveReader emptyReader(emptyTagged.bytes());
    QVERIFY(stored.Serialize(emptyReader));
    QVERIFY(stored.isEmpty());
    QCOMPARE(stored.transparency(), 0u);

    // A block shorter than its size fails and leaves nothing behind.
    QByteArray cut = w.bytes();
    cut.chop(1);
    // The missing byte is the last one of the bitmap, so the size asks for one byte more than the
    // reader has left.
    ArchiveReader shortReader(cut);
    QVERIFY(!stored.Serialize(shortReader));
    QVERIFY(stored.isEmpty());
}

void TestCImage::clipboardPaste_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<quint32>("expected");
    QTest::newRow("none") << QString() << 0u;
    QTest::newRow("other text") << QStringLiteral("T5}") << 0u;
    // The decimal 1193046 is 0x123456, to which bit 31 is added. The row below shows that an
    // unknown item is skipped up to its closing brace.
    QTest::newRow("colour") << QStringLiteral("##CIMAGE?EXTRAINFOS#T1193046}") << 0x80123456u;
    QTest::newRow("unknown item first") << QStringLiteral("##CIMAGE?EXTRAINFOS#X9}T2}") << 0x80000002u;
}

void TestCImage::clipboardPaste()
{
    QFETCH(QString, text);
    QFETCH(quint32, expected);
    const CImage image = make(4, 4, 24);
    CImage pasted;
    QVERIFY(CImage::canPaste(image.clipboardDib()));
    QVERIFY(pasted.pasteFromClipboard(image.clipboardDib(), text));
    QCOMPARE(pasted.transparency(), expected);
    QCOMPARE(pasted.pixelKind(), int(CImage::Rgb24));
    QByteArray compressed = image.dib();
    // Offset 16 of the header is the compression field, and 1 stands for RLE8: only the header
    // changes, and pasting is refused. The block of 12 bytes after it is shorter than a 40-byte
    // header.
    compressed[16] = 1;
    QVERIFY(!CImage::canPaste(compressed));
    QVERIFY(!CImage::canPaste(QByteArray(12, '\0')));
}

void TestCImage::failedLoadLeavesImage()
{
    CImage image = make(4, 4, 8);
    QByteArray bytes;
    QVERIFY(image.SaveToMemory(bytes, CImage::Gif, 0));
    QVERIFY(image.LoadFromMemory(bytes));
    image.SetTransparency(3, true);
    const CImage before = image;
    QVERIFY(!image.LoadFromMemory(QByteArray("not a picture at all")));
    QVERIFY(!image.LoadFromMemory(QByteArray()));
    QVERIFY(!image.LoadFile(QString()));
    QVERIFY(!image.LoadFile(QStringLiteral("/nonexistent/file.bmp")));
    QVERIFY(image == before);
    // The format code needs its own check, because the comparison above doesn't look at it.
    QCOMPARE(image.formatCode(), int(CImage::Gif));
    QCOMPARE(image.pixelKind(), before.pixelKind());
}

void TestCImage::saveFileFailures()
{
    CImage empty;
    QTemporaryDir dir;
    QVERIFY(!empty.SaveFile(dir.filePath(QStringLiteral("a.bmp")), 0));
    CImage image = make(3, 3, 24);
    QVERIFY(!image.SaveFile(QString(), 0));
    // Format codes end at 8, so 9 is refused, and the check below shows that no file was created
    // for it.
    QVERIFY(!image.SaveFile(dir.filePath(QStringLiteral("b.bmp")), 9));
    QVERIFY(!image.SaveFile(dir.filePath(QStringLiteral("missing/c.bmp")), 0));
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("b.bmp"))));

    // A refused save leaves an existing file as it was.
    const QString existing = dir.filePath(QStringLiteral("kept.gif"));
    QVERIFY(make(3, 3, 8).SaveFile(existing, CImage::Gif));
    QFile before(existing);
    QVERIFY(before.open(QIODevice::ReadOnly));
    const QByteArray bytes = before.readAll();
    before.close();
    // A 24-bit picture can't be saved as GIF, so this save is refused although the path is good
    // and the file exists.
    QVERIFY(!image.SaveFile(existing, CImage::Gif));
    QFile after(existing);
    QVERIFY(after.open(QIODevice::ReadOnly));
    QCOMPARE(after.readAll(), bytes);
    // The only file left is kept.gif, so none of the refused saves left a partial or temporary
    // file in this folder.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), 1);
}

void TestCImage::damagedFilesFail_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<int>("option");
    QTest::addColumn<int>("bits");
    QTest::newRow("bmp") << 0 << 0 << 8;
    QTest::newRow("os2") << 1 << 0 << 24;
    QTest::newRow("rle4") << 2 << 0 << 4;
    QTest::newRow("pcx") << 3 << 0 << 8;
    QTest::newRow("pcx24") << 3 << 0 << 24;
    QTest::newRow("gif") << 4 << 0 << 8;
    QTest::newRow("jpeg") << 5 << 80 << 24;
    QTest::newRow("tiff") << 6 << 2 << 24;
    QTest::newRow("tiff-palette") << 6 << 1 << 4;
    QTest::newRow("tga") << 7 << 1 << 24;
    QTest::newRow("png") << 8 << 0 << 8;
}

void TestCImage::damagedFilesFail()
{
    QFETCH(int, format);
    QFETCH(int, option);
    QFETCH(int, bits);
    QByteArray bytes;
    QVERIFY(make(23, 17, bits).SaveToMemory(bytes, format, option));
    // The marker's size differs from 23 x 17, so a kept picture can't be mistaken for a decoded
    // one.
    const CImage marker = make(2, 2, 24);
    // Every cut: fails and leaves the picture as it was, or (where the format cannot tell a
    // cut file) gives a sound picture of the full size.
    for (qsizetype len = 0; len < bytes.size(); len += qMax<qsizetype>(1, bytes.size() / 97)) {
        // The step limits the number of tries: a 1000-byte file is cut at 0, 10, 20 and so on up
        // to 990. Each try starts from a new copy of the marker, so one load can't affect the
        // next.
        CImage image = marker;
        if (image.LoadFromMemory(QByteArrayView(bytes).first(len))) {
            QCOMPARE(image.width(), 23);
            QCOMPARE(image.height(), 17);
        } else {
            QVERIFY(image == marker);
        }
    }
    // Flipped bytes: anything but a crash.
    for (qsizetype at = 0; at < bytes.size(); at += qMax<qsizetype>(1, bytes.size() / 211)) {
        QByteArray broken = bytes;
        // XOR with a value other than 0 changes the byte whatever it held, so no try loads the
        // intact file.
        broken[at] = char(broken.at(at) ^ 0xA5);
        CImage image;
        if (image.LoadFromMemory(broken))
            QVERIFY(image.width() > 0 && image.height() > 0);
    }
}

void TestCImage::hostileHeaders_data()
{
    QTest::addColumn<QByteArray>("bytes");
    // This is a bare 14 + 40 byte header announcing 30000 x 30000 pixels at 24 bits. The pixels
    // would take 2,700,000,000 bytes, more than a signed 32-bit number holds, while the file has
    // none.
    QByteArray bmp = QByteArray::fromHex("424d") + QByteArray(52, '\0');
    qToLittleEndian<quint32>(40, bmp.data() + 14);
    qToLittleEndian<qint32>(30000, bmp.data() + 18);
    qToLittleEndian<qint32>(30000, bmp.data() + 22);
    qToLittleEndian<quint16>(1, bmp.data() + 26);
    qToLittleEndian<quint16>(24, bmp.data() + 28);
    QTest::newRow("bmp with no pixels") << bmp;
    QByteArray rle = bmp;
    qToLittleEndian<quint16>(8, rle.data() + 28);
    qToLittleEndian<quint32>(1, rle.data() + 30);
    QTest::newRow("rle8 with short palette") << rle;
    QByteArray palette = bmp;
    qToLittleEndian<quint16>(8, palette.data() + 28);
    // Offset 46 is the count of colours used; 8-bit pixels can address only 256.
    qToLittleEndian<quint32>(70000, palette.data() + 46);
    QTest::newRow("bmp with 70000 colours") << palette;
    // A 128-byte header and two bytes of data stand for a picture of about 65000 pixels each way.
    QByteArray pcx(130, '\0');
    pcx[0] = 10;
    pcx[2] = 1;
    pcx[3] = 8;
    qToLittleEndian<quint16>(65000, pcx.data() + 8);
    qToLittleEndian<quint16>(65000, pcx.data() + 10);
    pcx[65] = 1;
    qToLittleEndian<quint16>(65000, pcx.data() + 66);
    QTest::newRow("pcx 65000 square") << pcx;
    QByteArray gif = QByteArray("GIF89a") + QByteArray::fromHex("ffffffff" "00" "0000")
        + QByteArray::fromHex("2c" "00000000" "ffffffff" "00" "08" "02" "ffff" "00" "3b");
    QTest::newRow("gif 65535 square") << gif;
    // The code size of 2 makes codes 3 bits wide and leaves only 0 to 5 defined at the start. The
    // data ff ff begins with code 7, which has no entry.
    QByteArray gifCode = QByteArray("GIF89a") + QByteArray::fromHex("04000400" "80" "0000")
        + QByteArray(6, '\x10') + QByteArray::fromHex("2c" "00000000" "04000400" "00" "02" "02" "ffff" "00" "3b");
    QTest::newRow("gif with codes past the table") << gifCode;
    QByteArray tga(18, '\0');
    tga[2] = 10;
    qToLittleEndian<quint16>(65535, tga.data() + 12);
    qToLittleEndian<quint16>(65535, tga.data() + 14);
    tga[16] = 24;
    // The byte ff starts a run of 128 pixels in one colour, all the data there is for 65535 x
    // 65535 pixels.
    tga += QByteArray::fromHex("ff000000");
    QTest::newRow("tga rle 65535 square") << tga;
}

void TestCImage::hostileHeaders()
{
    QFETCH(QByteArray, bytes);
    CImage image;
    QVERIFY(!image.LoadFromMemory(bytes));
    QVERIFY(image.isEmpty());
}

void TestCImage::placement_data()
{
    QTest::addColumn<QSize>("source");
    QTest::addColumn<QRect>("dest");
    QTest::addColumn<int>("flags");
    QTest::addColumn<QRect>("expected");
    // With these flags a smaller picture keeps its size and is centred: (200 - 40) / 2 = 80 and
    // (200 - 30) / 2 = 85.
    QTest::newRow("screen photo, small") << QSize(40, 30) << QRect(0, 0, 200, 200) << 0x9AD << QRect(80, 85, 40, 30);
    // Here the picture grows with its proportions kept: the smaller of 200 / 40 and 200 / 30 is 5,
    // giving 200 x 150 with 25 left above.
    QTest::newRow("printed photo, small") << QSize(40, 30) << QRect(0, 0, 200, 200) << 0xBFD << QRect(0, 25, 200, 150);
    // The flags that left a small picture alone do shrink a large one: 400 x 100 is halved to 200
    // x 50, then centred at 10 + (200 - 50) / 2 = 85.
    QTest::newRow("screen photo, large") << QSize(400, 100) << QRect(10, 10, 200, 200) << 0x9AD << QRect(10, 85, 200, 50);
    QTest::newRow("envelope picture stretched") << QSize(40, 30) << QRect(5, 5, 100, 20) << 0xAF1 << QRect(5, 5, 100, 20);
    QTest::newRow("no flags keeps size") << QSize(40, 300) << QRect(0, 0, 100, 100) << 0 << QRect(0, 0, 40, 300);
    // Height limits the scale to one half, giving 5 x 50. The left edge, (300 - 5) / 2 = 147.5, is
    // rounded up to 148.
    QTest::newRow("tall into wide") << QSize(10, 100) << QRect(0, 0, 300, 50) << 0x3FD << QRect(148, 0, 5, 50);
}

void TestCImage::placement()
{
    QFETCH(QSize, source);
    QFETCH(QRect, dest);
    QFETCH(int, flags);
    QFETCH(QRect, expected);
    QCOMPARE(CImage::placement(source, dest, flags), expected);
}

void TestCImage::drawTransparency()
{
    // A 24-bit 4 x 4 picture, red with a green key pixel at (1, 1).
    DibBuilder b;
    QVERIFY(b.create(4, 4, 24, 0));
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            // DIB pixels are blue, green, red, so p[1] is green and p[2] red. Here row(y) counts
            // from the top, although the rows are stored bottom up, and the pixel positions
            // checked below rely on that.
            uchar* p = b.row(y) + x * 3;
            const bool key = x == 1 && y == 1;
            p[0] = 0;
            p[1] = key ? 255 : 0;
            p[2] = key ? 0 : 255;
        }
    CImage image;
    image.SetFromDib(b.take());
    image.SetTransparency(0x00FF00, true);

    QImage canvas(20, 20, QImage::Format_RGB32);
    // Each call paints the canvas blue first, so no result carries over from the draw before. The
    // painter ends with the call, before the canvas is read.
    auto draw = [&](int flags) {
        canvas.fill(qRgb(0, 0, 255));
        QPainter painter(&canvas);
        image.Draw(painter, QRect(0, 0, 20, 20), flags);
    };
    draw(0x9AD); // 4 x 4 centred at (8, 8)
    QCOMPARE(canvas.pixel(8, 8), qRgb(255, 0, 0));
    QCOMPARE(canvas.pixel(9, 9), qRgb(0, 0, 255)); // the key shows the background
    QCOMPARE(canvas.pixel(2, 2), qRgb(0, 0, 255)); // outside the picture
    // The added 0x1000 paints the key pixel white instead of leaving the background visible.
    draw(0x9AD | 0x1000);
    QCOMPARE(canvas.pixel(9, 9), qRgb(255, 255, 255));
    // This is 0x9AD without 0x800, so the key pixel appears in its own green.
    draw(0x1AD); // transparency not asked for
    QCOMPARE(canvas.pixel(9, 9), qRgb(0, 255, 0));
    // At five times the size the key pixel covers 5 to 9 both ways, so (7, 7) lies in its middle,
    // away from edges.
    draw(0xBFD); // stretched to 20 x 20
    QCOMPARE(canvas.pixel(0, 0), qRgb(255, 0, 0));
    QCOMPARE(canvas.pixel(7, 7), qRgb(0, 0, 255));
}

void TestCImage::setResolution()
{
    CImage image = make(2, 2, 1, false, 100);
    // A 0 leaves that direction as it was, so the horizontal 100 stays and only the vertical value
    // changes. On an empty picture the call must do nothing.
    image.setResolution(0, 500);
    QCOMPARE(image.xResolution(), 100);
    QCOMPARE(image.yResolution(), 500);
    CImage none;
    QCOMPARE(none.width(), 0);
    QCOMPARE(none.xResolution(), 0);
    none.setResolution(1, 1);
    QVERIFY(none.isEmpty());
}

// The moc include that follows is needed because a Q_OBJECT class is declared in this .cpp file;
// without it the class would lack its meta-object code and fail to link.
ZORVIK_TEST_GUILESS_MAIN(TestCImage)
#include "tst_cimage.moc"
