#pragma once

#include "printing/TextMeasurer.h"

// Round figures instead of a font's: a line is half the point size in mm high, a character a
// fifth of it wide. Layout tests then check positions exactly.
class FakeMeasurer : public TextMeasurer
{
public:
    qreal height(const PrintFont& f) const override { return f.pointSize / 10.0 * 0.5; }
    qreal ascent(const PrintFont& f) const override { return height(f) * 0.8; }
    qreal averageCharWidth(const PrintFont& f) const override { return f.pointSize / 10.0 * 0.2; }
    qreal maxCharWidth(const PrintFont& f) const override { return 2 * averageCharWidth(f); }
    qreal width(const PrintFont& f, const QString& text) const override
    {
        return text.size() * averageCharWidth(f);
    }
};
