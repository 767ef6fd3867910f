/*
 * Measures fonts in millimetres by building each at a pixel size of 100 units per millimetre and
 * dividing the Qt metrics by the same factor.
 */
#include "printing/TextMeasurer.h"

#include <QFontMetricsF>

QFont FontMetricsMeasurer::renderFont(const PrintFont& font)
{
    QFont f = font.toQFont();
    // The em height of a point size: 1 pt = 25.4 / 72 mm.
    const qreal mm = qMax(1, font.pointSize) / 10.0 * 25.4 / 72.0;
    // pointSize is in tenths of a point: 100 gives 10 pt, 3.53 mm and so 353 pixels. A size of 0
    // or less counts as 1.
    f.setPixelSize(qMax(1, qRound(mm * UnitsPerMm)));
    f.setKerning(false);
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

qreal FontMetricsMeasurer::height(const PrintFont& font) const
{
    const QFontMetricsF fm(renderFont(font));
    return (fm.ascent() + fm.descent()) / UnitsPerMm;
}

qreal FontMetricsMeasurer::ascent(const PrintFont& font) const
{
    return QFontMetricsF(renderFont(font)).ascent() / UnitsPerMm;
}

qreal FontMetricsMeasurer::averageCharWidth(const PrintFont& font) const
{
    return QFontMetricsF(renderFont(font)).averageCharWidth() / UnitsPerMm;
}

qreal FontMetricsMeasurer::maxCharWidth(const PrintFont& font) const
{
    return QFontMetricsF(renderFont(font)).maxWidth() / UnitsPerMm;
}

qreal FontMetricsMeasurer::width(const PrintFont& font, const QString& text) const
{
    return QFontMetricsF(renderFont(font)).horizontalAdvance(text) / UnitsPerMm;
}
