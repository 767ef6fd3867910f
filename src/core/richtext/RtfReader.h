#pragma once

#include <QByteArrayView>
#include <QStringView>

class QTextDocument;

// Reads RTF as the old rich-edit control and word processors write it into a QTextDocument:
// fonts with their character sets, colours, sizes, bold, italic, underline, strike-out,
// alignment, indents, bullets (\pn and list-table forms), line and paragraph breaks, tabs, code
// page escapes and Unicode. Pictures, style sheets, document information, field instructions
// and other hidden groups are left out; a field keeps its result text.
//
// The input is outside data: unbalanced groups, absurd numbers and deep nesting are read as far
// as they make sense, never trusted.
namespace RtfReader {

// Replaces the document's content with the RTF text. False, with the document untouched, when
// the text is not RTF (RtfTokenizer::isRtf). Characters above 0x7F in the text stand for the
// code page 1252 bytes a contact file holds; they are decoded through the font's character set
// like \'hh escapes.
bool read(QStringView rtf, QTextDocument& document);

// The same for the bytes of an RTF file.
bool readBytes(QByteArrayView bytes, QTextDocument& document);

} // namespace RtfReader
