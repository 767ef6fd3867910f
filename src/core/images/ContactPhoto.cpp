/*
 * Shrinks large pictures to a stored size and counts the bytes kept against a limit. fit reads the
 * old bitmap through a DibView, writes a new one with a DibBuilder and puts it into the image only
 * at the end, so a false return leaves the image as it was. PhotoBudget::admit runs fit first and
 * then books the resulting size, with both counters guarded by one mutex.
 */
#include "images/ContactPhoto.h"

#include "images/CImage.h"
#include "images/DibBuilder.h"
#include "images/DibView.h"

#include <vector>

namespace ContactPhoto {

bool fit(CImage& image, int maxSide)
{
    DibView source;
    if (image.isEmpty() || !source.parse(image.dib()))
        return false;
    const int width = source.width();
    const int height = source.height();
    const int longer = qMax(width, height);
    if (longer <= maxSide)
        return false;
    // Adding half the divisor rounds to the nearest pixel: 3000 x 2000 with a limit of 1024 gives
    // 1024 x 683. A 5000 x 1 strip would get height 0, hence the minimum of 1.
    const int outWidth = qMax(1, int((qint64(width) * maxSide + longer / 2) / longer));
    const int outHeight = qMax(1, int((qint64(height) * maxSide + longer / 2) / longer));

    const bool grey = source.bitCount() <= 8 && source.paletteIsGrey();
    const bool transparent = image.isTransparent();
    quint32 transparentColour = image.transparency() & ~CImage::TransparencyOn;
    if (transparent && source.bitCount() <= 8) {
        // A palette index becomes the colour it stands for (its grey level for a grey picture).
        const QRgb colour = source.paletteColour(int(transparentColour));
        // The grey palette built below maps each level to itself, so the level serves as the
        // index. Otherwise the colour is packed as 0x00BBGGRR: red 255, green 0, blue 128 gives
        // 0x008000FF.
        transparentColour = grey ? quint32(qRed(colour))
                                 : quint32(qRed(colour)) | quint32(qGreen(colour)) << 8 | quint32(qBlue(colour)) << 16;
    }

    DibBuilder out;
    if (!out.create(outWidth, outHeight, grey ? 8 : 24, grey ? 256 : 0, source.xResolution(), source.yResolution()))
        return false;
    if (grey) {
        for (int i = 0; i < 256; ++i)
            out.setPaletteColour(i, i, i, i);
    }
    const int channels = grey ? 1 : 3;
    // The source columns each new column covers: column x of the source goes to x * outWidth / width.
    std::vector<int> columnOf(static_cast<size_t>(width));
    // The new width is not larger than the old one, so each new column gets at least one source
    // column and no count stays 0. Width 5 to 2 gives columns 0, 0, 0, 1, 1 and counts 3 and 2.
    std::vector<quint32> columnCount(static_cast<size_t>(outWidth), 0);
    for (int x = 0; x < width; ++x) {
        columnOf[size_t(x)] = int(qint64(x) * outWidth / width);
        ++columnCount[size_t(columnOf[size_t(x)])];
    }
    std::vector<quint64> sums(static_cast<size_t>(outWidth) * channels);
    int sy = 0;
    for (int oy = 0; oy < outHeight; ++oy) {
        uchar* target = out.row(oy);
        const int start = sy;
        // Rows sy up to (not including) end belong to this new row; at least one.
        const int end = qMax(sy + 1, int(qint64(oy + 1) * height / outHeight));
        // The pixel taken is the first of its band of rows and columns. sy is moved on by hand, as
        // the averaging loop that advances it is skipped.
        if (transparent) {
            const uchar* row = source.row(sy);
            for (int ox = 0; ox < outWidth; ++ox) {
                const int x = int(qint64(ox) * width / outWidth);
                const QRgb c = source.pixel(row, x);
                if (grey) {
                    target[ox] = uchar(qRed(c));
                } else {
                    target[ox * 3] = uchar(qBlue(c));
                    target[ox * 3 + 1] = uchar(qGreen(c));
                    target[ox * 3 + 2] = uchar(qRed(c));
                }
            }
            sy = end;
            continue;
        }
        std::fill(sums.begin(), sums.end(), 0);
        for (; sy < end && sy < height; ++sy) {
            const uchar* row = source.row(sy);
            if (source.bitCount() == 24) {
                // Most photos: the bytes are the colours, blue, green, red.
                for (int x = 0; x < width; ++x) {
                    quint64* sum = &sums[size_t(columnOf[size_t(x)]) * 3];
                    sum[0] += row[x * 3];
                    sum[1] += row[x * 3 + 1];
                    sum[2] += row[x * 3 + 2];
                }
                continue;
            }
            for (int x = 0; x < width; ++x) {
                const QRgb c = source.pixel(row, x);
                quint64* sum = &sums[size_t(columnOf[size_t(x)]) * channels];
                if (grey) {
                    sum[0] += quint64(qRed(c));
                } else {
                    sum[0] += quint64(qBlue(c));
                    sum[1] += quint64(qGreen(c));
                    sum[2] += quint64(qRed(c));
                }
            }
        }
        const quint64 rows = quint64(qMin(end, height) - start);
        for (int ox = 0; ox < outWidth; ++ox) {
            const quint64 count = quint64(columnCount[size_t(ox)]) * qMax<quint64>(rows, 1);
            // Adding half the count rounds to nearest: a sum of 10 over 4 pixels gives 12 / 4 = 3.
            for (int ch = 0; ch < channels; ++ch)
                target[ox * channels + ch] = uchar((sums[size_t(ox) * channels + ch] + count / 2) / count);
        }
    }

    image.SetFromDib(out.take());
    // SetFromDib has just turned transparency off, so the converted colour must be set after it.
    if (transparent)
        image.SetTransparency(transparentColour, true);
    return true;
}

} // namespace ContactPhoto

bool PhotoBudget::admit(CImage& image)
{
    // Reducing runs before the lock is taken, so threads wait for each other only while counting.
    ContactPhoto::fit(image);
    const qint64 size = image.dib().size();
    const std::lock_guard lock(m_mutex);
    // A picture that exactly fills the limit is admitted. A refused one adds nothing, so a smaller
    // one may still fit later, but it stays reduced.
    if (m_used + size > m_limit) {
        ++m_refused;
        return false;
    }
    m_used += size;
    return true;
}

qint64 PhotoBudget::used() const
{
    const std::lock_guard lock(m_mutex);
    return m_used;
}

int PhotoBudget::refused() const
{
    const std::lock_guard lock(m_mutex);
    return m_refused;
}
