#pragma once

#include <QString>

class QTextDocument;

// Writes a QTextDocument as RTF that RtfReader reads back to the same formatting and that the
// old rich-edit control and word processors read: a font table with character sets, a colour
// table, sizes in half-points, bold, italic, underline, strike-out, colours, alignment, indents
// and bullets in the \pn form. Code page 1252 text is written as \'hh escapes and every other
// character as \uN? so the result is plain ASCII.
namespace RtfWriter {

QString write(const QTextDocument& document);

} // namespace RtfWriter
