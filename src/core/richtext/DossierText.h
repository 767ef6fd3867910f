#pragma once

#include <QByteArray>
#include <QString>

class QTextDocument;

// How a contact's stored dossier (empty, RTF, or plain text from older files and imports) is
// shown in a document, and what a document stores back.
namespace DossierText {

// The document every plain or empty dossier is shown in, giving it its default format: four
// lines joined by LF, exactly as the rich-edit control's files carry it.
QString emptyTemplate();

// RTF when the text starts with "{\rtf", case ignored.
bool isRichText(QStringView stored);

// Shows the stored value: RTF read as such, anything else as plain text in the template's
// default format.
void show(QTextDocument& document, const QString& stored);

// The empty template with the text as plain text in its default format (CR LF, CR and LF all
// end a paragraph).
void showPlainText(QTextDocument& document, const QString& text);

// The value to store: the empty string when the document holds no text, else the document
// written as RTF.
QString storedValue(const QTextDocument& document);

// Shows the bytes of a file written by an external editor: RTF, or else plain text (UTF-8 when
// it is valid UTF-8, else code page 1252).
void showFileContent(QTextDocument& document, const QByteArray& bytes);

// The dossier's text without its formatting, paragraphs separated by CR LF.
QString plainText(const QString& stored);

} // namespace DossierText
