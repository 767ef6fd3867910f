// Pictures from outside are kept at a contact photo's size, an import keeps at most so much of
// them, and a progressive JPEG cannot make its decoding last: each limit at its edge, and the
// file a vCard of large photos ends in read back whole.

#include "image_test_helper.h"

#include "data/ContactDocument.h"
#include "data/ContactFile.h"
#include "images/CImage.h"
#include "images/ContactPhoto.h"
#include "images/DibBuilder.h"
#include "images/DibView.h"
#include "images/JpegCodec.h"
#include "interchange/Base64Text.h"
#include "interchange/VcardReader.h"

#include <QBuffer>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

#include <csetjmp>
#include <memory>
#include <vector>

#include <jpeglib.h>
#include "TestMain.h"

namespace {

// A picture of one colour in 24 bits.
CImage plain(int width, int height, QRgb colour)
{
    DibBuilder b;
    b.create(width, height, 24, 0, 3780, 3780);
    for (int y = 0; y < height; ++y) {
        uchar* r = b.row(y);
        for (int x = 0; x < width; ++x) {
            r[x * 3] = uchar(qBlue(colour));
            r[x * 3 + 1] = uchar(qGreen(colour));
            r[x * 3 + 2] = uchar(qRed(colour));
        }
    }
    CImage image;
    image.SetFromDib(b.take());
    return image;
}

QByteArray pngOf(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A card whose photo is the given PNG, in base64 as 2.1 cards carry it.
QByteArray card(const QString& name, const QByteArray& png)
{
    QByteArray c = "BEGIN:VCARD\r\nVERSION:2.1\r\nN:" + name.toUtf8() + "\r\nPHOTO;ENCODING=BASE64;TYPE=PNG:\r\n ";
    const QByteArray base64 = png.toBase64();
    for (qsizetype at = 0; at < base64.size(); at += 72)
        c += base64.mid(at, 72) + "\r\n ";
    c += "\r\n\r\nEND:VCARD\r\n";
    return c;
}

struct JpegError
{
    jpeg_error_mgr pub{};
    std::jmp_buf jump{};
};

[[noreturn]] void jpegFail(j_common_ptr cinfo)
{
    std::longjmp(reinterpret_cast<JpegError*>(cinfo->err)->jump, 1);
}

// A grey progressive JPEG of this many scans, all of them valid: the DC scan, then the 63 AC
// coefficients one scan each, then (refine) one refinement scan each of their last bit.
QByteArray progressiveJpeg(int side, bool refine)
{
    std::vector<jpeg_scan_info> scans;
    scans.push_back({1, {0, 0, 0, 0}, 0, 0, 0, 0});
    for (int k = 1; k < 64; ++k)
        scans.push_back({1, {0, 0, 0, 0}, k, k, 0, refine ? 1 : 0});
    for (int k = 1; refine && k < 64; ++k)
        scans.push_back({1, {0, 0, 0, 0}, k, k, 1, 0});

    jpeg_compress_struct cinfo{};
    JpegError error;
    cinfo.err = jpeg_std_error(&error.pub);
    error.pub.error_exit = &jpegFail;
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    if (setjmp(error.jump)) {
        jpeg_destroy_compress(&cinfo);
        free(buffer);
        return {};
    }
    jpeg_create_compress(&cinfo);
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = JDIMENSION(side);
    cinfo.image_height = JDIMENSION(side);
    cinfo.input_components = 1;
    cinfo.in_color_space = JCS_GRAYSCALE;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 90, TRUE);
    cinfo.scan_info = scans.data();
    cinfo.num_scans = int(scans.size());
    jpeg_start_compress(&cinfo, TRUE);
    std::vector<unsigned char> row(static_cast<size_t>(side));
    while (cinfo.next_scanline < cinfo.image_height) {
        for (int x = 0; x < side; ++x)
            row[static_cast<size_t>(x)] = uchar((x * 7 + int(cinfo.next_scanline) * 3) & 0xFF);
        JSAMPROW r = row.data();
        jpeg_write_scanlines(&cinfo, &r, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    QByteArray bytes(reinterpret_cast<const char*>(buffer), qsizetype(size));
    free(buffer);
    return bytes;
}

} // namespace

class TestPhotoLimits : public QObject
{
    Q_OBJECT

private slots:
    void reducedToContactSize_data();
    void reducedToContactSize();
    void coloursAreAveraged();
    void greyAndTransparentPictures();
    void budgetOfOneImport();
    void vcardOfLargePhotosReadsBack();
    void progressiveScanLimit();
};

void TestPhotoLimits::reducedToContactSize_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("outWidth");
    QTest::addColumn<int>("outHeight");

    QTest::newRow("small stays") << 640 << 480 << 640 << 480;
    QTest::newRow("exactly the limit") << 1024 << 700 << 1024 << 700;
    QTest::newRow("one pixel over") << 1025 << 1025 << 1024 << 1024;
    QTest::newRow("landscape") << 4000 << 3000 << 1024 << 768;
    QTest::newRow("portrait") << 1500 << 6000 << 256 << 1024;
    QTest::newRow("a thin line") << 5000 << 1 << 1024 << 1;
}

void TestPhotoLimits::reducedToContactSize()
{
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(int, outWidth);
    QFETCH(int, outHeight);
    CImage image = plain(width, height, qRgb(200, 100, 50));
    const QByteArray before = image.dib();
    const bool changed = ContactPhoto::fit(image);
    QCOMPARE(changed, width > ContactPhoto::MaxSide || height > ContactPhoto::MaxSide);
    QCOMPARE(image.width(), outWidth);
    QCOMPARE(image.height(), outHeight);
    QCOMPARE(image.xResolution(), 3780);
    if (!changed)
        QCOMPARE(image.dib(), before);
    QCOMPARE(image.toQImage().pixel(outWidth / 2, outHeight / 2), qRgb(200, 100, 50));
}

// Black and white stripes one pixel wide average to grey; a half-and-half picture keeps its halves.
void TestPhotoLimits::coloursAreAveraged()
{
    DibBuilder b;
    b.create(2048, 2048, 24, 0);
    for (int y = 0; y < 2048; ++y) {
        uchar* r = b.row(y);
        for (int x = 0; x < 2048; ++x) {
            const uchar stripe = (x % 2 == 0) ? 255 : 0;
            r[x * 3] = stripe;                        // blue: stripes
            r[x * 3 + 1] = uchar(y < 1024 ? 255 : 0); // green: top half
            r[x * 3 + 2] = 0;
        }
    }
    CImage image;
    image.SetFromDib(b.take());
    QVERIFY(ContactPhoto::fit(image));
    const QImage out = image.toQImage();
    QCOMPARE(out.size(), QSize(1024, 1024));
    QCOMPARE(out.pixel(10, 10), qRgb(0, 255, 128));
    QCOMPARE(out.pixel(10, 1000), qRgb(0, 0, 128));
}

void TestPhotoLimits::greyAndTransparentPictures()
{
    CImage grey = TestImages::make(3000, 1500, 8, true);
    QVERIFY(ContactPhoto::fit(grey));
    QCOMPARE(grey.bitCount(), 8);
    DibView view;
    QVERIFY(view.parse(grey.dib()));
    QVERIFY(view.paletteIsGrey());
    QCOMPARE(QSize(grey.width(), grey.height()), QSize(1024, 512));

    // A palette picture with a transparent index becomes 24-bit with that index's colour.
    CImage palette = TestImages::make(2100, 2100, 8);
    const QByteArray original = palette.dib();
    DibView source;
    QVERIFY(source.parse(original));
    const QRgb see = source.paletteColour(5);
    palette.SetTransparency(5, true);
    QVERIFY(ContactPhoto::fit(palette));
    QCOMPARE(palette.bitCount(), 24);
    QVERIFY(palette.isTransparent());
    QCOMPARE(palette.transparency() & ~CImage::TransparencyOn,
             quint32(qRed(see)) | quint32(qGreen(see)) << 8 | quint32(qBlue(see)) << 16);
    // Nearest pixels, not averages: every pixel is one of the palette's colours.
    const QImage out = palette.toQImage();
    QVector<QRgb> colours;
    for (int i = 0; i < source.colourCount(); ++i)
        colours.append(source.paletteColour(i));
    for (int y = 0; y < out.height(); y += 37)
        for (int x = 0; x < out.width(); x += 41)
            QVERIFY(colours.contains(out.pixel(x, y)));
}

void TestPhotoLimits::budgetOfOneImport()
{
    // A full-size photo takes 1024 x 1024 x 3 bytes and its header.
    const qint64 photo = 40 + 1024 * 1024 * 3;
    PhotoBudget budget(3 * photo);
    int admitted = 0;
    for (int i = 0; i < 5; ++i) {
        CImage image = plain(2048, 2048, qRgb(1, 2, 3));
        if (budget.admit(image)) {
            ++admitted;
            QCOMPARE(image.width(), 1024);
        }
    }
    QCOMPARE(admitted, 3);
    QCOMPARE(budget.used(), 3 * photo);
    QCOMPARE(budget.refused(), 2);
    // A small one still fits in what is left.
    CImage small = plain(10, 10, qRgb(1, 2, 3));
    PhotoBudget roomy(photo + 400);
    QVERIFY(roomy.admit(small));

    // The cards of one read share the budget given to the reader.
    QImage grey(1200, 1200, QImage::Format_RGB32);
    grey.fill(Qt::gray);
    const QByteArray png = pngOf(grey);
    QByteArray cards;
    for (int i = 0; i < 4; ++i)
        cards += card(QStringLiteral("Nom%1").arg(i), png);
    VcardImportContext context;
    context.photoBudget = std::make_shared<PhotoBudget>(2 * photo);
    ContactDocument document;
    QCOMPARE(VcardReader(context).importAllCards(cards, document), 4);
    int withPhoto = 0;
    for (const CAbonne& c : document.contacts)
        withPhoto += c.photo.isEmpty() ? 0 : 1;
    QCOMPARE(withPhoto, 2);
}

// Cards whose photos are large pictures (a few hundred kilobytes of PNG, tens of megabytes
// decoded): the contacts keep photos of contact size, and the file saved reads back.
void TestPhotoLimits::vcardOfLargePhotosReadsBack()
{
    QImage picture(2400, 1800, QImage::Format_RGB32);
    picture.fill(qRgb(30, 60, 90));
    for (int y = 0; y < picture.height(); y += 16)
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, qRgb(x & 0xFF, y & 0xFF, 0));
    const QByteArray png = pngOf(picture);
    QByteArray cards;
    for (int i = 0; i < 7; ++i)
        cards += card(QStringLiteral("Grande photo %1").arg(i), png);

    ContactDocument document;
    QCOMPARE(VcardReader(VcardImportContext()).importAllCards(cards, document), 7);
    for (const CAbonne& c : document.contacts) {
        QCOMPARE(c.photo.width(), 1024);
        QCOMPARE(c.photo.height(), 768);
    }
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("photos.zka"));
    QCOMPARE(ContactFile::save(path, document), ContactFile::Result::Ok);
    QVERIFY(QFileInfo(path).size() < 7 * 3 * 1024 * 1024);
    ContactDocument read;
    QCOMPARE(ContactFile::load(path, read), ContactFile::Result::Ok);
    QCOMPARE(read.contacts.size(), 7);
    QCOMPARE(read.contacts.first().photo.dib(), document.contacts.first().photo.dib());
}

// The scan limit at its edge: 64 scans read, 127 (all valid, none repeated) refused.
void TestPhotoLimits::progressiveScanLimit()
{
    QVERIFY(64 <= JpegCodec::MaxScans && JpegCodec::MaxScans < 127);
    const QByteArray within = progressiveJpeg(64, false);
    const QByteArray beyond = progressiveJpeg(64, true);
    QVERIFY(!within.isEmpty());
    QVERIFY(!beyond.isEmpty());
    CImage image;
    QVERIFY(image.LoadFromMemory(within));
    QCOMPARE(image.width(), 64);
    CImage refused;
    QVERIFY(!refused.LoadFromMemory(beyond));
    QVERIFY(refused.isEmpty());
}

ZORVIK_TEST_MAIN(TestPhotoLimits)
#include "tst_photolimits.moc"
