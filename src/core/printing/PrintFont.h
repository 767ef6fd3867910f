#pragma once

#include "printing/LogFont.h"

#include <QColor>
#include <QFont>
#include <QString>

struct TextBlock;

// A font as the printing code uses it: the font record, the size in tenths of a point and a
// colour (0x00BBGGRR).
struct PrintFont
{
    LogFont logFont;
    qint32 pointSize = 0;
    quint32 colour = 0;

    QString face() const { return logFont.face(); }
    bool bold() const { return logFont.weight >= 700; }
    QColor color() const;
    static quint32 colorRef(const QColor& color);

    // The font at its point size (for dialogs and for the screen).
    QFont toQFont() const;
    // Face, weight, italic, underline and strike-out of a font chosen in a dialog, with its size.
    static PrintFont fromQFont(const QFont& font, const QColor& color);
    static PrintFont fromBlock(const TextBlock& block);

    bool operator==(const PrintFont&) const = default;
};

// The comma-separated text form of a font kept in the settings: face, size in tenths of a point,
// weight, italic, underline, strike-out, colour (unsigned decimal) and, in the sheet's strings,
// the character set.
namespace FontString {

inline constexpr auto SheetName = "Times New Roman,160,700,0,0,0,00000000,1";
inline constexpr auto SheetTitle = "Times New Roman,120,400,0,0,0,00000000,1";
inline constexpr auto SheetPhone = "Times New Roman,100,400,0,0,0,00000000,1";
inline constexpr auto SelectionName = "Arial,100,700,0,0,0,00000000";
inline constexpr auto SelectionPhone = "Times New Roman,80,400,0,0,0,00000000";
inline constexpr auto SelectionAddress = "Times New Roman,80,400,1,0,0,00000000";

// Each field of the stored string overrides the default's; fields missing at the end keep the
// default's, empty fields are skipped (doubled commas count as one), numbers are read from their
// leading digits. With a device resolution the record's height is the font's pixel height at
// that resolution (negative), else the size itself.
PrintFont read(const QString& stored, const QString& defaultString, int deviceDpiY = 0);

// "%s,%d,%d,%d,%d,%d,%u,%d" (withCharSet) or "%s,%d,%d,%d,%d,%d,%u".
QString write(const PrintFont& font, bool withCharSet);

// Text 1102 with the face, the size and the effects (texts 1103 to 1106).
QString describe(const PrintFont& font);

// The split that read uses: commas separate, empty fields vanish.
QStringList fields(const QString& text);
// The leading decimal number of a field, as the C library's atoi reads it.
qint64 leadingNumber(const QString& field);

} // namespace FontString
