// Pictures as other programs write them today: long BMP headers and masked pixels, CMYK JPEG,
// 16-bit and alpha TIFF, 16-bit and 2-bit PNG, and formats only Qt's plugins read.

#include "image_test_helper.h"

#include "images/CImage.h"
#include "images/DibView.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <csetjmp>
#include <optional>
#include <vector>

#include <jpeglib.h>
#include <png.h>
#include <tiffio.h>
#include "TestMain.h"

using namespace TestImages;

namespace {

// The 3 x 2 picture every BMP case holds: red, green, blue on the top row, white, black, yellow
// below; every component 0 or 255, so that any bit count holds it exactly.
const QRgb Colours[2][3] = {{qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255)},
                            {qRgb(255, 255, 255), qRgb(0, 0, 0), qRgb(255, 255, 0)}};

// Appends v lowest byte first, the order BMP fields use, whatever the byte order of the host.
void putDword(QByteArray& b, quint32 v)
{
    char d[4];
    qToLittleEndian(v, d);
    b.append(d, 4);
}

void putWord(QByteArray& b, quint16 v)
{
    char d[2];
    qToLittleEndian(v, d);
    b.append(d, 2);
}

// Fits a component of 0 to 255 into the bits of mask. The loop finds the lowest set bit, so mask
// must not be 0, or it would find none. For mask 0x07E0 the shift is 5 and max is 63; component
// 255 gives (255 * 63 + 127) / 255 = 63, which shifted back is 0x07E0.
quint32 scaled(int component, quint32 mask)
{
    int shift = 0;
    while (((mask >> shift) & 1u) == 0)
        ++shift;
    const quint32 max = mask >> shift;
    // Adding 127 before the division rounds to the nearest step instead of down.
    return ((static_cast<quint32>(component) * max + 127) / 255) << shift;
}

// A BMP of the picture above with the given header size, bit count and compression (0 plain,
// 1 RLE8, 3 colour masks). Masks go into the header from 52 bytes on, else after it.
QByteArray bmpFile(quint32 headerSize, int bits, quint32 compression, bool topDown)
{
    // Red, green, blue and alpha. The 16-bit case is 5-6-5 without alpha; the other bit counts
    // share the 8-bit masks, and only 32 bits has an alpha mask.
    const quint32 masks[4] = {bits == 16 ? 0xF800u : 0x00FF0000u, bits == 16 ? 0x07E0u : 0x0000FF00u,
                              bits == 16 ? 0x001Fu : 0x000000FFu, bits == 32 ? 0xFF000000u : 0u};
    // An 8-bit picture has one palette entry per pixel, so pixel (x, y) is simply index y * 3 + x.
    const int colours = bits == 8 ? 6 : 0;
    QByteArray pixels;
    for (int line = 0; line < 2; ++line) {
        const int y = topDown ? line : 1 - line;
        QByteArray row;
        // Each pixel is a run of length 1 followed by its index, and 00 00 ends the line. The top
        // row becomes 01 00 01 01 01 02 00 00. RLE lines take no padding of their own, so the loop
        // goes on before reaching it.
        if (compression == 1) {
            for (int x = 0; x < 3; ++x)
                row += QByteArray::fromHex("01") + char(y * 3 + x);
            row += QByteArray::fromHex("0000");
            pixels += row;
            continue;
        }
        for (int x = 0; x < 3; ++x) {
            const QRgb c = Colours[y][x];
            if (bits == 8) {
                row += char(y * 3 + x);
            } else if (bits == 24) {
                // BMP stores the components of a 24-bit pixel as blue, green, red.
                row += char(qBlue(c));
                row += char(qGreen(c));
                row += char(qRed(c));
            } else {
                quint32 v = scaled(qRed(c), masks[0]) | scaled(qGreen(c), masks[1]) | scaled(qBlue(c), masks[2]);
                if (bits == 32)
                    v |= 0x80000000u; // half transparent: the alpha is dropped
                if (bits == 16)
                    putWord(row, static_cast<quint16>(v));
                else
                    putDword(row, v);
            }
        }
        // Uncompressed rows fill up to a multiple of four bytes: 9 bytes become 12 at 24 bits, 6
        // become 8 at 16 bits, 3 become 4 at 8 bits.
        while (row.size() % 4)
            row += '\0';
        pixels += row;
    }
    // 00 01 is the RLE mark for the end of the whole bitmap.
    if (compression == 1)
        pixels += QByteArray::fromHex("0001");
    // Only the 40-byte header has no room for masks, so three of them (12 bytes, no alpha) stand
    // between header and pixels and push the pixel offset on: 14 + 40 + 12 = 66. With a 108-byte
    // header and six palette entries it is 14 + 108 + 24 = 146.
    const bool masksAfter = compression == 3 && headerSize == 40;
    const quint32 offset = 14 + headerSize + (masksAfter ? 12 : 0) + colours * 4;
    QByteArray b("BM");
    putDword(b, offset + pixels.size());
    putDword(b, 0);
    putDword(b, offset);
    QByteArray h;
    putDword(h, headerSize);
    putDword(h, 3);
    // A negative height marks a top-down file; the cast keeps the two's complement bits of -2.
    putDword(h, topDown ? quint32(-2) : 2u);
    putWord(h, 1);
    putWord(h, static_cast<quint16>(bits));
    putDword(h, compression);
    putDword(h, static_cast<quint32>(pixels.size()));
    // Pixels per metre, across and then down. longBmpHeadersAndMasks() expects this number back
    // from xResolution().
    putDword(h, 3780);
    putDword(h, 3780);
    putDword(h, static_cast<quint32>(colours));
    putDword(h, 0);
    // The longer headers go on after byte 40 with four masks and then the colour space, which
    // brings h to 60 bytes. The masks are written even when compression is 0 and they have no say.
    if (headerSize > 40) {
        for (quint32 m : masks)
            putDword(h, m);
        putDword(h, 0x73524742); // 'sRGB'
    }
    // Zeros fill the rest up to the announced size: none for 40, 48 for 108 and 64 for 124. The
    // size must be 40 or at least 60, as the fields above are already written.
    h.append(QByteArray(headerSize - h.size(), '\0'));
    b += h;
    if (masksAfter) {
        for (int i = 0; i < 3; ++i)
            putDword(b, masks[i]);
    }
    // Palette entries are four bytes, blue, green, red and a zero, in the same order as the
    // indices y * 3 + x.
    for (int i = 0; i < colours; ++i) {
        const QRgb c = Colours[i / 3][i % 3];
        b += char(qBlue(c));
        b += char(qGreen(c));
        b += char(qRed(c));
        b += '\0';
    }
    return b + pixels;
}

// libjpeg with an error manager that jumps back instead of ending the process.
struct JpegError
{
    // Must stay the first member: libjpeg only knows the address of pub, and jpegFail() casts that
    // address back to the whole JpegError.
    jpeg_error_mgr pub{};
    std::jmp_buf jump{};
};

// libjpeg expects error_exit never to return. The jump lands at the setjmp in cmykJpeg(), whose
// frame must still be active.
[[noreturn]] void jpegFail(j_common_ptr cinfo)
{
    std::longjmp(reinterpret_cast<JpegError*>(cinfo->err)->jump, 1);
}

// A 16 x 8 CMYK JPEG, left half red, right half blue, stored the way Adobe stores inks
// (inverted), which is what the library's Adobe marker announces.
QByteArray cmykJpeg()
{
    jpeg_compress_struct cinfo{};
    JpegError error;
    cinfo.err = jpeg_std_error(&error.pub);
    error.pub.error_exit = &jpegFail;
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // Set before the first call that can fail, because jpegFail() jumps here. The direct call
    // yields 0 and goes on; coming back with 1 gives up, and the caller sees an empty array.
    if (setjmp(error.jump)) {
        jpeg_destroy_compress(&cinfo);
        free(buffer);
        return {};
    }
    jpeg_create_compress(&cinfo);
    // libjpeg allocates the memory behind buffer itself and leaves it to the caller to free.
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = 16;
    cinfo.image_height = 8;
    cinfo.input_components = 4;
    cinfo.in_color_space = JCS_CMYK;
    // Reads in_color_space to choose the colour space of the file, so that has to be set first.
    // For CMYK this also switches the Adobe marker on.
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 95, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    std::vector<unsigned char> row(16 * 4);
    // One row serves for the whole picture. Red is stored as 255, 0, 0, 255 and blue as 0, 0, 255,
    // 255. The change at x = 8 falls on the border of two 8 x 8 blocks, so each block holds one
    // flat colour and compression does not blur the edge.
    for (int x = 0; x < 16; ++x) {
        // Red: no cyan, full magenta and yellow; blue: full cyan and magenta. Inverted.
        const unsigned char ink[4] = {0, 255, 255, 0};
        const unsigned char blueInk[4] = {255, 255, 0, 0};
        for (int k = 0; k < 4; ++k)
            row[static_cast<size_t>(x * 4 + k)] = static_cast<unsigned char>(255 - (x < 8 ? ink[k] : blueInk[k]));
    }
    // jpeg_write_scanlines() moves next_scanline on by the rows it took, which is what ends the
    // loop.
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW r = row.data();
        jpeg_write_scanlines(&cinfo, &r, 1);
    }
    // Writes the end of the stream and sets buffer and size to their final values, so the bytes
    // can only be copied after it.
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    // Makes a deep copy, so the library's block can be freed right after.
    QByteArray bytes(reinterpret_cast<const char*>(buffer), static_cast<qsizetype>(size));
    free(buffer);
    return bytes;
}

// A PNG written by libpng itself. rows: one entry per row, samples already packed as the depth
// needs; trns: a tRNS colour (grey in red) or nothing.
struct PngSpec
{
    int width = 0;
    int height = 0;
    int depth = 8;
    int colourType = PNG_COLOR_TYPE_RGB;
    // libpng gets a bare pointer and reads as many bytes as width, depth and colour type call for,
    // so each row must be at least that long: 4 RGB pixels of 16 bits need 24 bytes.
    std::vector<std::vector<unsigned char>> rows;
    std::vector<png_color> palette;
    std::optional<png_color_16> trns;
};

// The io pointer is the QByteArray that pngFile() hands to png_set_write_fn().
void pngWrite(png_structp png, png_bytep data, png_size_t length)
{
    static_cast<QByteArray*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), static_cast<qsizetype>(length));
}

// The bytes go straight into memory, so there is nothing to flush; passing a function keeps libpng
// from using its default one, which works on a FILE.
void pngFlush(png_structp) {}

// Writes the chunks in the order PNG asks for: header, palette and key colour are set on info
// first, png_write_info() puts them out, and then come the rows and the end. spec.rows must hold
// exactly spec.height rows.
QByteArray pngFile(const PngSpec& spec)
{
    QByteArray out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // No error handler of its own is given, so libpng jumps here on an error; the caller then gets
    // an empty array.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(png, &out, &pngWrite, &pngFlush);
    png_set_IHDR(png, info, static_cast<png_uint_32>(spec.width), static_cast<png_uint_32>(spec.height), spec.depth,
                 spec.colourType, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (!spec.palette.empty())
        png_set_PLTE(png, info, spec.palette.data(), static_cast<int>(spec.palette.size()));
    // A key colour goes in through the last argument. The alpha list with its count, null and 0
    // here, is meant for palette pictures.
    if (spec.trns) {
        png_color_16 c = *spec.trns;
        png_set_tRNS(png, info, nullptr, 0, &c);
    }
    png_write_info(png, info);
    for (const auto& row : spec.rows)
        png_write_row(png, row.data());
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

// PNG stores 16-bit samples high byte first, and libpng is not asked to swap them. 128 * 257 =
// 0x8080 goes in as 80 80, 0x8000 as 80 00.
void big16(std::vector<unsigned char>& row, int value)
{
    row.push_back(static_cast<unsigned char>(value >> 8));
    row.push_back(static_cast<unsigned char>(value & 0xFF));
}

// A TIFF written by libtiff: 3 x 2, samples of 8 or 16 bits, with or without an alpha sample.
QByteArray tiffFile(const QString& path, int bitsPerSample, int samples, bool alpha, uint16_t photometric)
{
    TIFF* tif = TIFFOpen(QFile::encodeName(path).constData(), "w");
    if (!tif)
        return {};
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, 3u);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, 2u);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, static_cast<uint16_t>(bitsPerSample));
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, static_cast<uint16_t>(samples));
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, photometric);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
    // Declares the last sample as alpha that is not multiplied into the colours; without the tag a
    // reader could not tell what the extra sample means.
    if (alpha) {
        const uint16_t extra[1] = {EXTRASAMPLE_UNASSALPHA};
        TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, 1, extra);
    }
    for (uint32_t y = 0; y < 2; ++y) {
        std::vector<unsigned char> row;
        for (int x = 0; x < 3; ++x) {
            const QRgb c = Colours[y][x];
            // The fourth value is the alpha: 0 for the yellow pixel at (2, 1) alone, 255 for the
            // others.
            const int values[4] = {qRed(c), qGreen(c), qBlue(c), x == 2 && y == 1 ? 0 : 255};
            // RGBA has 4 - 1 = 3 colour samples, grey with alpha 2 - 1 = 1.
            const int colourSamples = samples - (alpha ? 1 : 0);
            for (int s = 0; s < samples; ++s) {
                // A grey picture takes the green component as its level, so red, blue and black
                // become 0 while green, white and yellow become 255. tiffSixteenBitsAndAlpha()
                // works out its expected greys the same way.
                const int v = s < colourSamples ? (colourSamples == 1 ? qGreen(c) : values[s]) : values[3];
                if (bitsPerSample == 16) {
                    // Multiplying by 257 repeats the byte in both halves and spreads 0 to 255 over
                    // the full range: 255 * 257 = 65535.
                    const uint16_t w = static_cast<uint16_t>(v * 257);
                    row.push_back(static_cast<unsigned char>(w & 0xFF)); // host order: little-endian
                    row.push_back(static_cast<unsigned char>(w >> 8));
                } else {
                    row.push_back(static_cast<unsigned char>(v));
                }
            }
        }
        TIFFWriteScanline(tif, row.data(), y, 0);
    }
    // Closing writes the directory with the tags set above, so the file must be closed before it
    // is read back.
    TIFFClose(tif);
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// Qt Test calls the private slots; one ending in _data builds the rows for the slot of the same
// name, which fetches them by column name. Most cases build a file in memory or in a temporary
// folder, load it into a CImage and compare the pixels with the colours that went in.
class TestForeignPictures : public QObject
{
    Q_OBJECT

private slots:
    void longBmpHeadersAndMasks_data();
    void longBmpHeadersAndMasks();
    void cmykJpeg();
    void tiffSixteenBitsAndAlpha_data();
    void tiffSixteenBitsAndAlpha();
    void tiffPaletteOfSeveralSamples_data();
    void tiffPaletteOfSeveralSamples();
    void pngSixteenAndTwoBits_data();
    void pngSixteenAndTwoBits();
    void otherFormatsThroughQt();
    void tgaOpensRightInQt_data();
    void tgaOpensRightInQt();
    void rleBmpSizeFieldsAreReal_data();
    void rleBmpSizeFieldsAreReal();
};

// format and bits are what CImage should report after loading, not what the file holds: 16-bit and
// 32-bit files are expected as 24 bits, and the RLE8 file as format 2.
void TestForeignPictures::longBmpHeadersAndMasks_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("format");
    QTest::addColumn<int>("bits");
    QTest::newRow("124-byte header, 24 bits") << bmpFile(124, 24, 0, false) << 0 << 24;
    QTest::newRow("124-byte header, 24 bits top-down") << bmpFile(124, 24, 0, true) << 0 << 24;
    QTest::newRow("108-byte header, 8 bits") << bmpFile(108, 8, 0, false) << 0 << 8;
    QTest::newRow("108-byte header, RLE8") << bmpFile(108, 8, 1, false) << 2 << 8;
    QTest::newRow("124-byte header, 32 bits with masks and alpha") << bmpFile(124, 32, 3, false) << 0 << 24;
    QTest::newRow("108-byte header, 16 bits 5-6-5") << bmpFile(108, 16, 3, true) << 0 << 24;
    QTest::newRow("40-byte header, 16 bits 5-6-5 masks after it") << bmpFile(40, 16, 3, false) << 0 << 24;
    QTest::newRow("40-byte header, 32 bits plain") << bmpFile(40, 32, 0, false) << 0 << 24;
}

// Loads each file, checks the reported properties and the pixels, then saves it as a plain BMP and
// lets Qt read that as a second opinion.
void TestForeignPictures::longBmpHeadersAndMasks()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, format);
    QFETCH(int, bits);
    CImage image;
    QVERIFY(image.LoadFromMemory(bytes));
    QCOMPARE(image.formatCode(), format);
    QCOMPARE(image.bitCount(), bits);
    QCOMPARE(image.pixelKind(), CImage::kindForBitCount(bits));
    QCOMPARE(image.xResolution(), 3780);
    // What the picture object holds is the 40-byte header.
    QCOMPARE(qFromLittleEndian<quint32>(image.dib().constData()), 40u);
    // Both row orders must give the same upright picture here, since Colours is indexed from the
    // top.
    const QImage q = image.toQImage();
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            QCOMPARE(q.pixel(x, y), Colours[y][x]);
    // Written back, it opens in Qt as well.
    QByteArray saved;
    QVERIFY(image.SaveToMemory(saved, CImage::BmpWindows));
    QImage qt;
    QVERIFY(qt.loadFromData(saved, "bmp"));
    QCOMPARE(maxDifference(qt.convertToFormat(QImage::Format_RGB32), pixels(image)), 0);
}

void TestForeignPictures::cmykJpeg()
{
    // The :: picks the function above that builds the file; without it the name would mean this
    // slot.
    const QByteArray bytes = ::cmykJpeg();
    QVERIFY(!bytes.isEmpty());
    // The file starts with two bytes of start marker, two of segment marker and two of segment
    // length, so the name of the first segment is at byte 6. It confirms that the inks are
    // announced as inverted.
    QCOMPARE(bytes.mid(6, 5), QByteArray("Adobe"));
    CImage image;
    QVERIFY(image.LoadFromMemory(bytes));
    QCOMPARE(image.formatCode(), int(CImage::Jpeg));
    QCOMPARE(image.pixelKind(), int(CImage::Rgb24));
    const QImage q = image.toQImage();
    QCOMPARE(q.size(), QSize(16, 8));
    // The samples are taken well inside each half. JPEG is lossy, so the components are held to
    // limits and not to exact values.
    const QRgb red = q.pixel(3, 4);
    const QRgb blue = q.pixel(12, 4);
    QVERIFY2(qRed(red) > 230 && qGreen(red) < 25 && qBlue(red) < 25, qPrintable(QString::number(red, 16)));
    QVERIFY2(qBlue(blue) > 230 && qRed(blue) < 25 && qGreen(blue) < 25, qPrintable(QString::number(blue, 16)));
}

// kind is the expected result: 16-bit samples come down to 8 and alpha disappears, so the colour
// rows all end as Rgb24 and the grey ones as Grey8.
void TestForeignPictures::tiffSixteenBitsAndAlpha_data()
{
    QTest::addColumn<int>("bitsPerSample");
    QTest::addColumn<int>("samples");
    QTest::addColumn<bool>("alpha");
    QTest::addColumn<int>("photometric");
    QTest::addColumn<int>("kind");
    QTest::newRow("RGB 16 bits") << 16 << 3 << false << int(PHOTOMETRIC_RGB) << int(CImage::Rgb24);
    QTest::newRow("RGBA 8 bits") << 8 << 4 << true << int(PHOTOMETRIC_RGB) << int(CImage::Rgb24);
    QTest::newRow("RGBA 16 bits") << 16 << 4 << true << int(PHOTOMETRIC_RGB) << int(CImage::Rgb24);
    QTest::newRow("grey 16 bits") << 16 << 1 << false << int(PHOTOMETRIC_MINISBLACK) << int(CImage::Grey8);
    QTest::newRow("grey and alpha 8 bits") << 8 << 2 << true << int(PHOTOMETRIC_MINISBLACK) << int(CImage::Grey8);
}

void TestForeignPictures::tiffSixteenBitsAndAlpha()
{
    QFETCH(int, bitsPerSample);
    QFETCH(int, samples);
    QFETCH(bool, alpha);
    QFETCH(int, photometric);
    QFETCH(int, kind);
    // libtiff writes to a real file here; the folder and the file in it go away when dir leaves
    // scope.
    QTemporaryDir dir;
    const QByteArray bytes = tiffFile(dir.filePath(QStringLiteral("t.tif")), bitsPerSample, samples, alpha,
                                      static_cast<uint16_t>(photometric));
    QVERIFY(!bytes.isEmpty());
    CImage image;
    QVERIFY(image.LoadFromMemory(bytes));
    QCOMPARE(image.formatCode(), int(CImage::Tiff));
    QCOMPARE(image.pixelKind(), kind);
    const QImage q = image.toQImage();
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 3; ++x) {
            // The comparison is exact even for 16 bits, because the components are only 0 or 255
            // and both ends of the range survive the reduction.
            QRgb expected = Colours[y][x];
            if (kind == CImage::Grey8)
                expected = qRgb(qGreen(expected), qGreen(expected), qGreen(expected));
            // The transparent pixel lies on white paper.
            if (alpha && x == 2 && y == 1)
                expected = qRgb(255, 255, 255);
            QCOMPARE(q.pixel(x, y), expected);
        }
    }
}

// A palette picture whose pixels hold more than one sample: its colour map has one entry per
// value of a sample (1 << bits per sample), fewer than the bits of a whole pixel would count.
void TestForeignPictures::tiffPaletteOfSeveralSamples_data()
{
    QTest::addColumn<int>("bitsPerSample");
    QTest::addColumn<int>("samples");
    QTest::newRow("4 bits, 2 samples") << 4 << 2;
    QTest::newRow("2 bits, 2 samples") << 2 << 2;
    QTest::newRow("1 bit, 4 samples") << 1 << 4;
}

void TestForeignPictures::tiffPaletteOfSeveralSamples()
{
    QFETCH(int, bitsPerSample);
    QFETCH(int, samples);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("p.tif"));
    TIFF* tif = TIFFOpen(QFile::encodeName(path).constData(), "w");
    QVERIFY(tif);
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, 3u);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, 2u);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, static_cast<uint16_t>(bitsPerSample));
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, static_cast<uint16_t>(samples));
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_PALETTE);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    // One sample is the palette index; the remaining samples - 1 are declared as extra ones
    // without a meaning.
    std::vector<uint16_t> extra(static_cast<size_t>(samples - 1), EXTRASAMPLE_UNSPECIFIED);
    TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, static_cast<uint16_t>(extra.size()), extra.data());
    // Exactly as many entries as libtiff keeps; anything read past them is outside its block.
    std::vector<uint16_t> map(size_t(1) << bitsPerSample);
    // The steps of 0x1111 give distinct 16-bit levels; with 16 entries they run from 0 to exactly
    // 0xFFFF.
    for (size_t i = 0; i < map.size(); ++i)
        map[i] = static_cast<uint16_t>(i * 0x1111);
    // The same list serves for red, green and blue, so the palette is made of greys.
    TIFFSetField(tif, TIFFTAG_COLORMAP, map.data(), map.data(), map.data());
    // Three pixels rounded up to whole bytes: 3 * 4 * 2 = 24 bits take 3 bytes, 3 * 2 * 2 = 12
    // bits take 2.
    std::vector<unsigned char> row(static_cast<size_t>((3 * bitsPerSample * samples + 7) / 8), 0x5A);
    for (uint32_t y = 0; y < 2; ++y)
        QVERIFY(TIFFWriteScanline(tif, row.data(), y, 0) >= 0);
    TIFFClose(tif);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();

    // The library does not draw such pictures; they are refused like any picture that does not
    // read, and nothing outside the colour map is touched on the way.
    CImage image;
    QVERIFY(!image.LoadFromMemory(bytes));
    QVERIFY(image.isEmpty());
}

void TestForeignPictures::pngSixteenAndTwoBits_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("bits");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QList<QRgb>>("expected"); // 4 x 1 pixels
    QTest::addColumn<quint32>("transparency");

    // Each component times 257 makes the 16-bit sample, so bringing it down to 8 bits must give
    // back exactly these colours, including the small values 1, 2 and 3.
    const QList<QRgb> colours = {qRgb(255, 0, 0), qRgb(0, 128, 255), qRgb(1, 2, 3), qRgb(255, 255, 255)};
    PngSpec rgb16;
    rgb16.width = 4;
    rgb16.height = 1;
    rgb16.depth = 16;
    rgb16.rows.resize(1);
    for (QRgb c : colours) {
        big16(rgb16.rows[0], qRed(c) * 257);
        big16(rgb16.rows[0], qGreen(c) * 257);
        big16(rgb16.rows[0], qBlue(c) * 257);
    }
    QTest::newRow("RGB 16 bits") << pngFile(rgb16) << 24 << int(CImage::Rgb24) << colours << 0u;
    PngSpec keyed = rgb16;
    // The members are index, red, green, blue and grey, so the key is the second colour, (0, 128,
    // 255). The transparency expected below holds it with blue in the highest of the three bytes:
    // 0xFF8000.
    keyed.trns = png_color_16{0, 0 * 257, 128 * 257, 255 * 257, 0};
    QTest::newRow("RGB 16 bits with a key colour") << pngFile(keyed) << 24 << int(CImage::Rgb24) << colours
                                                   << (CImage::TransparencyOn | 0xFF8000u);

    PngSpec rgba16 = rgb16;
    rgba16.colourType = PNG_COLOR_TYPE_RGB_ALPHA;
    rgba16.rows[0].clear();
    for (QRgb c : colours) {
        big16(rgba16.rows[0], qRed(c) * 257);
        big16(rgba16.rows[0], qGreen(c) * 257);
        big16(rgba16.rows[0], qBlue(c) * 257);
        // Half transparent throughout. The expected colours are unchanged and the transparency is
        // 0, so this alpha must be neither blended in nor kept.
        big16(rgba16.rows[0], 0x8000);
    }
    QTest::newRow("RGBA 16 bits") << pngFile(rgba16) << 24 << int(CImage::Rgb24) << colours << 0u;

    PngSpec grey16;
    grey16.width = 4;
    grey16.height = 1;
    grey16.depth = 16;
    grey16.colourType = PNG_COLOR_TYPE_GRAY;
    grey16.rows.resize(1);
    // These are also the levels that 2-bit samples 0 to 3 stand for, in steps of 85, so greys
    // serves for both grey rows.
    for (int level : {0, 85, 170, 255})
        big16(grey16.rows[0], level * 257);
    const QList<QRgb> greys = {qRgb(0, 0, 0), qRgb(85, 85, 85), qRgb(170, 170, 170), qRgb(255, 255, 255)};
    QTest::newRow("grey 16 bits") << pngFile(grey16) << 8 << int(CImage::Grey8) << greys << 0u;

    PngSpec grey2;
    grey2.width = 4;
    grey2.height = 1;
    grey2.depth = 2;
    grey2.colourType = PNG_COLOR_TYPE_GRAY;
    // 0x1B is 00 01 10 11 in binary, with the leftmost pixel in the highest bits.
    grey2.rows = {{0x1B}}; // 0, 1, 2, 3
    // The key is given in the 2-bit scale of the file. It is expected back as 2, not as the level
    // 170 that it stands for.
    grey2.trns = png_color_16{0, 0, 0, 0, 2};
    QTest::newRow("grey 2 bits with a key level") << pngFile(grey2) << 4 << int(CImage::Grey4) << greys
                                                  << (CImage::TransparencyOn | 2u);

    PngSpec palette2;
    palette2.width = 4;
    palette2.height = 1;
    palette2.depth = 2;
    palette2.colourType = PNG_COLOR_TYPE_PALETTE;
    // 0xE4 is 11 10 01 00, so the first pixel uses the last palette entry. The reversed order
    // shows that the indices are really looked up.
    palette2.rows = {{0xE4}}; // 3, 2, 1, 0
    for (QRgb c : colours)
        palette2.palette.push_back(png_color{static_cast<png_byte>(qRed(c)), static_cast<png_byte>(qGreen(c)),
                                             static_cast<png_byte>(qBlue(c))});
    const QList<QRgb> reversed = {colours[3], colours[2], colours[1], colours[0]};
    QTest::newRow("palette 2 bits") << pngFile(palette2) << 4 << int(CImage::Palette4) << reversed << 0u;
}

// bits and kind show the depth CImage keeps: 2-bit files are expected as 4-bit pictures and 16-bit
// samples as 8-bit ones.
void TestForeignPictures::pngSixteenAndTwoBits()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, bits);
    QFETCH(int, kind);
    QFETCH(QList<QRgb>, expected);
    QFETCH(quint32, transparency);
    QVERIFY(!bytes.isEmpty());
    CImage image;
    QVERIFY(image.LoadFromMemory(bytes));
    QCOMPARE(image.formatCode(), int(CImage::Png));
    QCOMPARE(image.bitCount(), bits);
    QCOMPARE(image.pixelKind(), kind);
    QCOMPARE(image.transparency(), transparency);
    const QImage q = image.toQImage();
    for (int x = 0; x < 4; ++x)
        QCOMPARE(q.pixel(x, 0), expected[x]);
}

// Writes one small picture through Qt in three formats and expects each to load as 24 bits, with
// no format code, no transparency and the default resolution.
void TestForeignPictures::otherFormatsThroughQt()
{
    QVERIFY2(QImageWriter::supportedImageFormats().contains("webp"), "Qt's image format plugins are needed");
    QImage source(5, 4, QImage::Format_ARGB32);
    // The factors keep the components in range: red reaches 4 * 50 = 200, green 3 * 60 = 180, and
    // blue falls no lower than 160.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 5; ++x)
            source.setPixel(x, y, qRgba(x * 50, y * 60, 200 - x * 10, 255));
    // One fully transparent pixel with a dark colour beneath, so that white paper and the hidden
    // colour cannot be mistaken for each other.
    source.setPixel(4, 3, qRgba(10, 20, 30, 0));
    for (const QByteArray& format : {QByteArray("webp"), QByteArray("ico"), QByteArray("ppm")}) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        QVERIFY(buffer.open(QIODevice::WriteOnly));
        QImageWriter writer(&buffer, format);
        writer.setQuality(100); // lossless WebP
        QVERIFY2(writer.write(source), format.constData());
        CImage image;
        QVERIFY2(image.LoadFromMemory(bytes), format.constData());
        QCOMPARE(image.formatCode(), int(CImage::NoFormat));
        QCOMPARE(image.pixelKind(), int(CImage::Rgb24));
        QCOMPARE(image.bitCount(), 24);
        QCOMPARE(image.transparency(), 0u);
        QCOMPARE(image.xResolution(), CImage::DefaultResolution);
        const QImage q = image.toQImage();
        for (int y = 0; y < 4; ++y) {
            for (int x = 0; x < 5; ++x) {
                // PPM has no alpha, so there the pixel shows its own colour (10, 20, 30); in the
                // other two formats it must come out white.
                const bool hole = x == 4 && y == 3 && format != "ppm";
                const QRgb expected = hole ? qRgb(255, 255, 255) : (source.pixel(x, y) | 0xFF000000u);
                QCOMPARE(q.pixel(x, y), expected);
            }
        }
    }
}

void TestForeignPictures::tgaOpensRightInQt_data()
{
    QTest::addColumn<int>("bits");
    QTest::addColumn<int>("option");
    QTest::newRow("24 bits raw") << 24 << 0;
    QTest::newRow("24 bits RLE") << 24 << 1;
    QTest::newRow("8 bits raw") << 8 << 0;
}

void TestForeignPictures::tgaOpensRightInQt()
{
    QFETCH(int, bits);
    QFETCH(int, option);
    QVERIFY2(QImageReader::supportedImageFormats().contains("tga"), "Qt's image format plugins are needed");
    // Top and bottom differ, so a picture turned upside down shows.
    const CImage image = make(7, 5, bits);
    QByteArray bytes;
    QVERIFY(image.SaveToMemory(bytes, CImage::Tga, option));
    QCOMPARE(quint8(bytes.at(17)) & 0x30, 0); // bottom-left origin
    // The bottom row comes first in the file.
    const int size = bits / 8;
    // The pixels follow the 18-byte header and, at 8 bits, a palette of 256 entries of 3 bytes: 18
    // + 768 = 786.
    const qsizetype pixelsAt = 18 + (bits == 8 ? 256 * 3 : 0);
    // Only raw data can be compared byte for byte. Row 4 is the last of the five rows, and TGA
    // rows have no padding, so just 7 * size bytes are compared.
    if (option == 0) {
        DibView view;
        QVERIFY(view.parse(image.dib()));
        QCOMPARE(bytes.mid(pixelsAt, 7 * size), QByteArray(reinterpret_cast<const char*>(view.row(4)), 7 * size));
    }
    // The version 2 footer, without which some readers refuse the file.
    QVERIFY(bytes.endsWith(QByteArray("TRUEVISION-XFILE.") + '\0'));
    CImage back;
    QVERIFY(back.LoadFromMemory(bytes));
    // A TGA file has no resolution: the picture read back has the default one.
    QCOMPARE(back.xResolution(), CImage::DefaultResolution);
    // The header inside dib() holds the resolution too, so it has to be put back before the two
    // blocks can be equal.
    back.setResolution(image.xResolution(), image.yResolution());
    QCOMPARE(back.dib(), image.dib());
    // Qt reads uncompressed true colour only; that one opens the right way up there.
    if (option == 0 && bits == 24) {
        QImage q;
        QVERIFY(q.loadFromData(bytes, "tga"));
        QCOMPARE(maxDifference(q.convertToFormat(QImage::Format_RGB32), pixels(image)), 0);
    }
}

void TestForeignPictures::rleBmpSizeFieldsAreReal_data()
{
    QTest::addColumn<int>("bits");
    QTest::newRow("RLE4") << 4;
    QTest::newRow("RLE8") << 8;
}

// Saves an RLE picture and checks its size fields by hand, then reads it with Qt and with CImage.
// The odd width of 37 leaves padding in the uncompressed rows.
void TestForeignPictures::rleBmpSizeFieldsAreReal()
{
    QFETCH(int, bits);
    const CImage image = make(37, 13, bits);
    QByteArray bytes;
    QVERIFY(image.SaveToMemory(bytes, CImage::BmpRle));
    // Byte 10 holds the offset of the pixels, byte 2 the size of the file, and byte 34 the size of
    // the pixel data: 14 bytes of file header plus 20 into the next one.
    const quint32 offset = qFromLittleEndian<quint32>(bytes.constData() + 10);
    QCOMPARE(qFromLittleEndian<quint32>(bytes.constData() + 2), quint32(bytes.size()));
    // The pixel data must reach exactly to the end of the file. dib() lacks the 14-byte file
    // header, so its own pixel data starts at offset - 14, which is where the + 14 below comes
    // from.
    QCOMPARE(qFromLittleEndian<quint32>(bytes.constData() + 34), quint32(bytes.size()) - offset);
    // The compressed data is not the uncompressed size by chance.
    QVERIFY(qFromLittleEndian<quint32>(bytes.constData() + 34) != quint32(image.dib().size() - offset + 14));
    QImage q;
    QVERIFY(q.loadFromData(bytes, "bmp"));
    QCOMPARE(maxDifference(q.convertToFormat(QImage::Format_RGB32), pixels(image)), 0);
    CImage back;
    QVERIFY(back.LoadFromMemory(bytes));
    QCOMPARE(back.formatCode(), int(CImage::BmpRle));
    QCOMPARE(back.dib(), image.dib());
}

ZORVIK_TEST_GUILESS_MAIN(TestForeignPictures)
#include "tst_foreignpictures.moc"
