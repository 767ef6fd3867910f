/*
 * Moves a dossier between its stored string and a QTextDocument. The RTF test picks the path: RTF
 * goes to RtfReader, and other text is laid over the empty template, so even plain text gets RTF
 * formatting and comes back as RTF from storedValue.
 */
#include "richtext/DossierText.h"

#include "richtext/RtfReader.h"
#include "richtext/RtfWriter.h"
#include "text/RtfTokenizer.h"
#include "text/Cp1252.h"

#include <QStringDecoder>
#include <QTextCursor>
#include <QTextDocument>

namespace DossierText {

QString emptyTemplate()
{
    return QStringLiteral("{\\rtf1\\ansi\\deff0\\deftab720{\\fonttbl{\\f0\\fswiss MS Sans Serif;}}\n"
                          "{\\colortbl\\red0\\green0\\blue0;}\n"
                          "\\pard\\plain\\f2\\fs17 \n"
                          "\\par }");
}

bool isRichText(QStringView stored)
{
    return RtfTokenizer::isRtf(stored);
}

void show(QTextDocument& document, const QString& stored)
{
    if (isRichText(stored))
        RtfReader::read(stored, document);
    else
        showPlainText(document, stored);
}

void showPlainText(QTextDocument& document, const QString& text)
{
    // The template names font 2 but defines only font 0, so the reader falls back to \deff0, MS
    // Sans Serif, at 8.5 points.
    RtfReader::read(emptyTemplate(), document);
    if (!text.isEmpty()) {
        QString lines = text;
        // CR LF goes first; replacing CR on its own first would turn one break into two.
        lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        lines.replace(u'\r', u'\n');
        lines.remove(QChar(0));
        QTextCursor cursor(&document);
        cursor.insertText(lines, cursor.blockCharFormat());
    }
    document.clearUndoRedoStacks();
}

QString storedValue(const QTextDocument& document)
{
    if (document.toPlainText().isEmpty())
        return QString();
    return RtfWriter::write(document);
}

void showFileContent(QTextDocument& document, const QByteArray& bytes)
{
    if (RtfTokenizer::isRtf(QByteArrayView(bytes))) {
        RtfReader::readBytes(bytes, document);
        return;
    }
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    // Malformed UTF-8 means the whole text is decoded again, not just the bad part.
    if (utf8.hasError())
        text = Cp1252::decode(bytes);
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    showPlainText(document, text);
}

QString plainText(const QString& stored)
{
    if (!isRichText(stored))
        return stored;
    QTextDocument document;
    RtfReader::read(stored, document);
    QString text = document.toPlainText();
    // A \line break, U+2028 in the document, also ends up as CR LF.
    text.replace(QChar(0x2028), u'\n');
    text.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    return text;
}

} // namespace DossierText
