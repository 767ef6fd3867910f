/*
 * Parses a font string into a QFont and a colour, lets the user change both, and writes them back
 * as a string.
 */
#include "printing/FontChoice.h"

#include "printing/PrintFont.h"

#include <QColorDialog>
#include <QFontDialog>
#include <QScreen>
#include <QWidget>

namespace FontChoice {

QString choose(QWidget* parent, const QString& stored, const QString& defaults, bool withCharSet)
{
    const PrintFont current = FontString::read(stored, defaults);
    QFont font = current.toQFont();
    QColor colour = current.color();
    bool ok = false;
    if (testChooser) {
        ok = testChooser(font, colour);
    } else {
        font = QFontDialog::getFont(&ok, font, parent, QString(), QFontDialog::ScalableFonts);
        if (ok) {
            // Cancelling the colour dialog gives an invalid colour: the old colour stays and the
            // new font is still accepted.
            const QColor chosen = QColorDialog::getColor(colour, parent);
            if (chosen.isValid())
                colour = chosen;
        }
    }
    if (!ok)
        return {};
    PrintFont result = PrintFont::fromQFont(font, colour);
    // A QFont carries no character set, so the one from the parsed string is kept.
    result.logFont.charSet = current.logFont.charSet;
    return FontString::write(result, withCharSet);
}

} // namespace FontChoice
