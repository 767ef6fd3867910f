#include "printing/LineWrap.h"

#include "printing/TextMeasurer.h"

namespace LineWrap {

qsizetype cut(const QString& text, qreal room, const PrintFont& font, const TextMeasurer& measurer)
{
    const qsizetype length = text.size();
    if (length <= 1)
        return length;
    // The width of the leading characters grows with their count: a binary search finds the
    // smallest count that reaches the room.
    qsizetype lo = 1;
    qsizetype hi = length - 1;
    qsizetype n = -1;
    while (lo <= hi) {
        const qsizetype mid = lo + (hi - lo) / 2;
        if (measurer.width(font, text.left(mid)) >= room) {
            n = mid;
            hi = mid - 1;
        } else {
            lo = mid + 1;
        }
    }
    if (n < 0)
        return length;
    for (qsizetype p = n; p > 0; --p) {
        if (text[p] == QLatin1Char(' '))
            return p;
    }
    return qMax<qsizetype>(1, n - 1);
}

} // namespace LineWrap
