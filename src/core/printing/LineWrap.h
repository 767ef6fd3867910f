#pragma once

#include <QString>

class TextMeasurer;
struct PrintFont;

namespace LineWrap {

// The length of the next line of text in room millimetres: the whole text when it fits;
// otherwise n is the smallest count whose leading characters reach the room, and the line ends
// at the last space at a position from n down to 1, or, without one, after n - 1 characters
// (at least one, so that a long word is cut rather than lost). The rest starts at the cut,
// with the space when the cut was at a space.
qsizetype cut(const QString& text, qreal room, const PrintFont& font, const TextMeasurer& measurer);

} // namespace LineWrap
