#pragma once

#include "images/CImage.h"
#include "images/DibBuilder.h"

#include <QImage>

// Small pictures with every pixel different from its neighbours, in each bit count.
namespace TestImages {

// A palette of `colours` distinct entries; grey when asked.
inline CImage make(int width, int height, int bits, bool grey = false, qint32 res = 3780)
{
    DibBuilder b;
    const int colours = bits == 24 ? 0 : 1 << bits;
    b.create(width, height, bits, colours, res, res);
    for (int i = 0; i < colours; ++i) {
        if (grey || bits == 1)
            b.setPaletteColour(i, i * 255 / (colours - 1), i * 255 / (colours - 1), i * 255 / (colours - 1));
        else
            b.setPaletteColour(i, (i * 37) & 0xFF, (i * 91 + 20) & 0xFF, (255 - i * 13) & 0xFF);
    }
    for (int y = 0; y < height; ++y) {
        uchar* r = b.row(y);
        for (int x = 0; x < width; ++x) {
            if (bits == 24) {
                r[x * 3] = static_cast<uchar>(x * 7 + y);
                r[x * 3 + 1] = static_cast<uchar>(y * 11);
                r[x * 3 + 2] = static_cast<uchar>((x ^ y) * 5);
            } else {
                // Runs and isolated pixels alike, so both RLE packet kinds are used.
                const int v = (x / 3 + y * 5 + (x % 7 == 0 ? x : 0)) % colours;
                b.setIndex(r, x, v);
            }
        }
    }
    CImage image;
    image.SetFromDib(b.take());
    return image;
}

// Colours of every pixel, for comparisons across formats.
inline QImage pixels(const CImage& image)
{
    return image.toQImage().convertToFormat(QImage::Format_RGB32);
}

// Largest difference of one colour component between two pictures of the same size.
inline int maxDifference(const QImage& a, const QImage& b)
{
    if (a.size() != b.size())
        return 1000;
    int worst = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            worst = qMax(worst, qAbs(qRed(p) - qRed(q)));
            worst = qMax(worst, qAbs(qGreen(p) - qGreen(q)));
            worst = qMax(worst, qAbs(qBlue(p) - qBlue(q)));
        }
    return worst;
}

} // namespace TestImages
