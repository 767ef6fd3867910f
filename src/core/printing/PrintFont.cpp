/*
 * Converts fonts between the stored record with its size and colour, Qt's QFont, and the
 * comma-separated strings of the settings. In FontString, read lays the stored fields over the
 * default ones, turns them into numbers with leadingNumber and fills a PrintFont; write puts the
 * fields back in the same order. Sizes are in tenths of a point throughout, so conversions to and
 * from QFont divide or multiply by ten.
 */
#include "printing/PrintFont.h"

#include "app/StringTable.h"
#include "printing/CEnveloppe.h"

QColor PrintFont::color() const
{
    // Red is in the lowest byte: 0x00804020 gives red 32, green 64, blue 128.
    return QColor(static_cast<int>(colour & 0xFF), static_cast<int>((colour >> 8) & 0xFF),
                  static_cast<int>((colour >> 16) & 0xFF));
}

quint32 PrintFont::colorRef(const QColor& color)
{
    // The inverse of color(); the alpha of the colour is dropped.
    return static_cast<quint32>(color.red()) | (static_cast<quint32>(color.green()) << 8)
        | (static_cast<quint32>(color.blue()) << 16);
}

QFont PrintFont::toQFont() const
{
    QFont font(face());
    // 120 becomes 12 points. The lower bound of 0.1 point is there because QFont does not accept a
    // size of zero or less.
    font.setPointSizeF(qMax(1, pointSize) / 10.0);
    // A weight of zero or less means none was set and becomes Normal; others are held to the 1 to
    // 1000 that QFont allows.
    if (logFont.weight > 0)
        font.setWeight(static_cast<QFont::Weight>(qBound(1, static_cast<int>(logFont.weight), 1000)));
    else
        font.setWeight(QFont::Normal);
    font.setItalic(logFont.italic != 0);
    font.setUnderline(logFont.underline != 0);
    font.setStrikeOut(logFont.strikeOut != 0);
    return font;
}

PrintFont PrintFont::fromQFont(const QFont& font, const QColor& color)
{
    PrintFont f;
    f.logFont.setFace(font.family());
    f.logFont.weight = font.weight();
    f.logFont.italic = font.italic() ? 1 : 0;
    f.logFont.underline = font.underline() ? 1 : 0;
    f.logFont.strikeOut = font.strikeOut() ? 1 : 0;
    // 10.5 points become 105. The font must be sized in points: pointSizeF returns -1 for one
    // sized in pixels.
    f.pointSize = qRound(font.pointSizeF() * 10.0);
    // Without a device resolution the height holds the size itself, as in FontString::read.
    f.logFont.height = f.pointSize;
    f.colour = colorRef(color);
    return f;
}

PrintFont PrintFont::fromBlock(const TextBlock& block)
{
    PrintFont f;
    f.logFont = block.font;
    f.pointSize = block.pointSize;
    f.colour = block.colour;
    return f;
}

namespace FontString {

QStringList fields(const QString& text)
{
    // Skipped fields shift the later ones: "Arial,,700" has 700 as its second field, which read
    // takes as the size.
    return text.split(QLatin1Char(','), Qt::SkipEmptyParts);
}

qint64 leadingNumber(const QString& field)
{
    // Blanks, one sign, then digits up to the first other character: " 12pt" gives 12, "abc" and
    // an empty field give 0.
    qsizetype i = 0;
    while (i < field.size() && (field[i] == QLatin1Char(' ') || field[i] == QLatin1Char('\t')))
        ++i;
    bool negative = false;
    if (i < field.size() && (field[i] == QLatin1Char('-') || field[i] == QLatin1Char('+'))) {
        negative = field[i] == QLatin1Char('-');
        ++i;
    }
    qint64 value = 0;
    for (; i < field.size() && field[i] >= QLatin1Char('0') && field[i] <= QLatin1Char('9'); ++i) {
        value = value * 10 + (field[i].unicode() - '0');
        // Capped after each digit, so the next multiplication by ten cannot overflow 64 bits
        // however long the field is. The cap is the largest unsigned 32-bit value, enough for a
        // colour.
        if (value > 0xFFFFFFFFLL)
            value = 0xFFFFFFFFLL;
    }
    return negative ? -value : value;
}

PrintFont read(const QString& stored, const QString& defaultString, int deviceDpiY)
{
    QStringList values = fields(defaultString);
    const QStringList given = fields(stored);
    // "Arial,90" over SheetName gives Arial at 9 points and keeps weight 700 and character set 1
    // from the default. Fields beyond the default's are appended.
    for (qsizetype i = 0; i < given.size(); ++i) {
        if (i < values.size())
            values[i] = given[i];
        else
            values.append(given[i]);
    }
    // Fields missing from both strings count as 0.
    const auto number = [&values](qsizetype i) { return i < values.size() ? leadingNumber(values[i]) : 0; };
    PrintFont font;
    if (!values.isEmpty())
        font.logFont.setFace(values[0]);
    font.pointSize = static_cast<qint32>(number(1));
    font.logFont.weight = static_cast<qint32>(number(2));
    font.logFont.italic = static_cast<quint8>(number(3));
    font.logFont.underline = static_cast<quint8>(number(4));
    font.logFont.strikeOut = static_cast<quint8>(number(5));
    font.colour = static_cast<quint32>(number(6));
    font.logFont.charSet = static_cast<quint8>(number(7));
    if (deviceDpiY > 0) {
        // Rounded as a multiply-divide rounds: halves away from zero.
        const qint64 num = static_cast<qint64>(font.pointSize) * deviceDpiY;
        // There are 720 tenths of a point in an inch. Size 90 at 100 dpi is 9000 / 720 = 12.5
        // pixels; adding 360 first gives 9360 / 720 = 13, and the height is -13. Integer division
        // drops the fraction towards zero, so negative sizes subtract 360 instead.
        const qint64 pixels = (num >= 0 ? num + 360 : num - 360) / 720;
        font.logFont.height = static_cast<qint32>(-pixels);
    } else {
        font.logFont.height = font.pointSize;
    }
    return font;
}

QString write(const PrintFont& font, bool withCharSet)
{
    QString text = font.face() + QLatin1Char(',') + QString::number(font.pointSize) + QLatin1Char(',')
        + QString::number(font.logFont.weight) + QLatin1Char(',') + QString::number(font.logFont.italic)
        + QLatin1Char(',') + QString::number(font.logFont.underline) + QLatin1Char(',')
        + QString::number(font.logFont.strikeOut) + QLatin1Char(',') + QString::number(font.colour);
    // The character set comes last, so a string without it still reads correctly and takes that
    // field from the default.
    if (withCharSet)
        text += QLatin1Char(',') + QString::number(font.logFont.charSet);
    return text;
}

QString describe(const PrintFont& font)
{
    QString effects;
    if (font.logFont.weight >= 700)
        effects += StringTable::text(1103);
    if (font.logFont.italic)
        effects += StringTable::text(1104);
    if (font.logFont.underline)
        effects += StringTable::text(1105);
    if (font.logFont.strikeOut)
        effects += StringTable::text(1106);
    // The placeholders are filled in order, past what was put in, as printf would.
    const QString pattern = StringTable::text(1102);
    // The size is split into whole points and tenths, 105 into "10" and "5"; qAbs keeps a second
    // minus sign out of the tenths.
    const QString values[] = {font.face(), QString::number(font.pointSize / 10),
                              QString::number(qAbs(font.pointSize % 10)), effects};
    QString text;
    qsizetype from = 0;
    int next = 0;
    while (from < pattern.size()) {
        const qsizetype at = pattern.indexOf(QLatin1Char('%'), from);
        // Once the four values are used up, or when a percent sign ends the pattern, the rest is
        // copied unchanged.
        if (at < 0 || at + 1 >= pattern.size() || next >= 4) {
            text += pattern.mid(from);
            break;
        }
        text += pattern.mid(from, at - from);
        text += values[next++];
        // A placeholder is taken to be two characters long, the percent sign and one letter; a
        // longer form would leave its tail in the text. The search goes on in the pattern, so a
        // percent sign inside a face name is not taken for a placeholder.
        from = at + 2;
    }
    return text;
}

} // namespace FontString
