// Decode and encode times of the picture codecs on a 1024 x 768 24-bit photo-like picture and
// a 256-colour picture, next to Qt's own reader on the same bytes where Qt reads the format.
#include "images/CImage.h"
#include "images/DibBuilder.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QImageReader>
#include <QTextStream>

#include <cmath>

namespace {

// Builds the test picture in 24 or 8 bits per pixel, the same on every run: smooth waves for the
// photo-like areas plus a little noise, so that compressors cannot reduce it to flat runs.
CImage makePhoto(int bits)
{
    DibBuilder b;
    b.create(1024, 768, bits, bits == 8 ? 256 : 0, 3780, 3780);
    // The index is split into 3, 3 and 2 bits, scaled to 0-252, 0-252 and 0-255. Index 171 gives 3
    // * 36 = 108, 5 * 36 = 180 and 2 * 85 = 170.
    for (int i = 0; bits == 8 && i < 256; ++i)
        b.setPaletteColour(i, (i & 7) * 36, ((i >> 3) & 7) * 36, (i >> 6) * 85);
    quint32 noise = 12345;
    for (int y = 0; y < 768; ++y) {
        uchar* r = b.row(y);
        for (int x = 0; x < 1024; ++x) {
            // Unsigned arithmetic wraps around by definition, which this generator relies on. The
            // noise is taken from bits 16 to 19, as the lowest bits of such a sequence repeat
            // quickly.
            noise = noise * 1103515245u + 12345u;
            const int n = static_cast<int>((noise >> 16) & 15);
            // Ranges from 27 to 227, leaving room for noise of up to 15.
            const double v = 127 + 100 * std::sin(x / 60.0) * std::cos(y / 45.0);
            if (bits == 24) {
                r[x * 3] = static_cast<uchar>(qBound(0, static_cast<int>(v) + n, 255));
                r[x * 3 + 1] = static_cast<uchar>(qBound(0, (x + y) / 8 + n, 255));
                r[x * 3 + 2] = static_cast<uchar>(qBound(0, 255 - static_cast<int>(v) + n, 255));
            } else {
                // Steps of 16 give flat bands: v = 130.7, x = 640 and n = 9 make 128 + 10 + 1 =
                // 139.
                r[x] = static_cast<uchar>((static_cast<int>(v) / 16 * 16 + x / 64 + n / 8) & 0xFF);
            }
        }
    }
    CImage image;
    image.SetFromDib(b.take());
    return image;
}

template <typename F>
double millis(int runs, F&& f)
{
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < runs; ++i)
        f();
    return timer.nsecsElapsed() / 1e6 / runs;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    const int runs = argc > 1 ? QByteArray(argv[1]).toInt() : 5;
    // `format` and `option` go to SaveToMemory() as they are; a null `qt` means that Qt's reader
    // is not tried.
    struct Format { const char* name; int format; int option; const char* qt; };
    const Format formats[] = {
        {"BMP", 0, 0, "bmp"},  {"BMP OS/2", 1, 0, "bmp"}, {"BMP RLE", 2, 0, "bmp"}, {"PCX", 3, 0, nullptr},
        {"GIF", 4, 0, "gif"},  {"JPEG q80", 5, 80, "jpeg"}, {"TIFF none", 6, 0, "tiff"},
        {"TIFF LZW", 6, 2, "tiff"}, {"TGA", 7, 0, nullptr}, {"TGA RLE", 7, 1, nullptr}, {"PNG", 8, 0, "png"},
    };
    // The list depends on the image plugins installed, so a Qt column may be empty on one machine
    // and filled on another.
    const QList<QByteArray> qtFormats = QImageReader::supportedImageFormats();
    out << "runs per figure: " << runs << "; times in milliseconds\n";
    for (int bits : {24, 8}) {
        const CImage image = makePhoto(bits);
        out << "\n1024x768 " << (bits == 24 ? "24-bit photo" : "256-colour picture") << '\n';
        // A field width applies to every later item, so it is set back to 0 before the line break,
        // which would otherwise be padded too.
        out << qSetFieldWidth(12) << Qt::left << "format" << "bytes" << "encode" << "decode" << "Qt decode"
            << "ours/Qt" << qSetFieldWidth(0) << '\n';
        for (const Format& f : formats) {
            QByteArray bytes;
            // This one encoding feeds both readers, so they decode the same bytes. A refused
            // format gets a short row and no timing.
            if (!image.SaveToMemory(bytes, f.format, f.option)) {
                out << qSetFieldWidth(12) << f.name << "refused" << qSetFieldWidth(0) << '\n';
                continue;
            }
            const double encode = millis(runs, [&] {
                QByteArray b;
                image.SaveToMemory(b, f.format, f.option);
            });
            const double decode = millis(runs, [&] {
                CImage back;
                if (!back.LoadFromMemory(bytes))
                    qFatal("cannot read back %s", f.name);
            });
            QString qtText = QStringLiteral("-");
            QString ratio = QStringLiteral("-");
            if (f.qt && qtFormats.contains(QByteArray(f.qt))) {
                // An untimed trial first: Qt may list a format and still not read this variant,
                // which then shows as "unread".
                QImage probe;
                if (probe.loadFromData(bytes, f.qt)) {
                    const double qt = millis(runs, [&] {
                        QImage q;
                        q.loadFromData(bytes, f.qt);
                    });
                    qtText = QString::number(qt, 'f', 2);
                    // Above 1 means slower than Qt: 6 ms against 4 ms gives 1.50.
                    ratio = QString::number(decode / qt, 'f', 2);
                } else {
                    qtText = QStringLiteral("unread");
                }
            }
            out << qSetFieldWidth(12) << f.name << QString::number(bytes.size()) << QString::number(encode, 'f', 2)
                << QString::number(decode, 'f', 2) << qtText << ratio << qSetFieldWidth(0) << '\n';
        }
    }
    return 0;
}
