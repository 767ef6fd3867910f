#pragma once

#include <QRect>

class QFont;

// A designed layout's units: a quarter of the font's average character width across, an eighth
// of its height down.
struct DialogUnits
{
    int baseX = 4;
    int baseY = 8;

    QRect rect(int x, int y, int w, int h) const
    {
        return {x * baseX / 4, y * baseY / 8, w * baseX / 4, h * baseY / 8};
    }
    // The units of that font.
    static DialogUnits of(const QFont& font);
};
