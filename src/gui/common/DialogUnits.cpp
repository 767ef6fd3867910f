/*
 * Derives layout units from a font, at least 4 by 8: 52 letters measuring 364 give (364 + 26) / 52
 * = 7.
 */
#include "common/DialogUnits.h"

#include <QFontMetrics>
#include <algorithm>

DialogUnits DialogUnits::of(const QFont& font)
{
    const QFontMetrics fm(font);
    const int width = fm.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    return {std::max(4, (width + 26) / 52), std::max(8, fm.height())};
}
