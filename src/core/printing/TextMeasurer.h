#pragma once

#include "printing/PrintFont.h"

#include <QFont>
#include <QHash>
#include <QString>

// Font metrics in millimetres, for laying pages out without a printer.
class TextMeasurer
{
public:
    virtual ~TextMeasurer() = default;
    // Character height without external leading.
    virtual qreal height(const PrintFont& font) const = 0;
    virtual qreal ascent(const PrintFont& font) const = 0;
    virtual qreal averageCharWidth(const PrintFont& font) const = 0;
    virtual qreal maxCharWidth(const PrintFont& font) const = 0;
    virtual qreal width(const PrintFont& font, const QString& text) const = 0;
};

// Metrics of the real fonts (needs a GUI application object). Fonts are made at a pixel size in
// hundredths of a millimetre, so the figures do not depend on any device's resolution; the
// renderer draws with the very same fonts.
class FontMetricsMeasurer : public TextMeasurer
{
public:
    static constexpr qreal UnitsPerMm = 100.0;

    // The font at its point size, with a pixel size in hundredths of a millimetre.
    static QFont renderFont(const PrintFont& font);

    qreal height(const PrintFont& font) const override;
    qreal ascent(const PrintFont& font) const override;
    qreal averageCharWidth(const PrintFont& font) const override;
    qreal maxCharWidth(const PrintFont& font) const override;
    qreal width(const PrintFont& font, const QString& text) const override;
};
