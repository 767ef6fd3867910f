#pragma once

#include <QByteArray>
#include <QString>
#include <QTextFormat>

// What a dossier's QTextDocument carries beyond Qt's own format fields, so that an RTF text read
// and written again keeps what the old rich-edit control and the word processors put in it.
namespace RichTextFormat {

enum Property {
    // Windows character set number of the run's font (\fcharset): 0 ANSI, 204 Cyrillic, ...
    CharsetProperty = QTextFormat::UserProperty + 0x5200,
    // Family class of the run's font in the font table (FontClass).
    FontClassProperty,
    // Start indent and first-line indent (twips) of a bulleted paragraph: Qt draws the bullet in
    // a list indent of its own, so these are kept aside to be written back unchanged.
    LeftIndentProperty,
    FirstIndentProperty,
};

enum FontClass { FontNil = 0, FontRoman, FontSwiss, FontModern, FontScript, FontDecor, FontTech, FontBidi };

// Block margins are in document pixels at 96 dots per inch; RTF counts in twips (1/1440 inch).
constexpr double kTwipsPerPixel = 15.0;
// The space Qt gives a list level, in twips (its default indent width of 40 pixels).
constexpr int kListIndentTwips = 600;

constexpr int kAnsiCharset = 0;
constexpr int kSymbolCharset = 2;

// The Windows code page of a character set; 1252 for ANSI, default and unknown sets.
int codePageOfCharset(int charset);

// Text of bytes in a Windows code page; code pages Qt has no codec for read as 1252.
QString decode(int codePage, QByteArrayView bytes);

// The character set's value of a format, ANSI when the format carries none.
int charsetOf(const QTextFormat& format);

} // namespace RichTextFormat
