/*
 * Turns RTF into plain text in one pass over its tokens. Whether text is hidden is a flag saved at
 * each opening brace and restored at the closing one, so a word such as fonttbl hides the rest of
 * its group and the groups nested in it. Characters go out through one helper, which first decodes
 * the code-page bytes gathered so far and so keeps the text in order.
 */
#include "interchange/RtfPlainText.h"

#include "text/Cp1252.h"
#include "text/RtfTokenizer.h"

#include <QList>

#include <algorithm>

namespace RtfPlainText {

QString convert(const QString& rtf)
{
    QString out;
    QByteArray pendingBytes; // \'hh escapes, decoded together so that code-page text stays whole
    QList<bool> skipStack;   // one entry per open group: whether its text is hidden
    bool skip = false;
    int ucSkip = 1;
    int pendingSkip = 0;

    const auto flushBytes = [&]() {
        if (!pendingBytes.isEmpty()) {
            if (!skip)
                out += Cp1252::decode(pendingBytes);
            pendingBytes.clear();
        }
    };
    const auto put = [&](QChar c) {
        flushBytes();
        if (pendingSkip > 0) {
            --pendingSkip;
            return;
        }
        if (!skip)
            out += c;
    };

    RtfTokenizer tokens(rtf);
    while (!tokens.atEnd()) {
        const RtfToken t = tokens.next();
        switch (t.type) {
        case RtfToken::Open:
            flushBytes();
            // Nesting is bounded by the text's length; a hostile file only costs memory it brought.
            skipStack.append(skip);
            break;
        case RtfToken::Close:
            // Flushed before the flag is restored, so the bytes are kept or dropped by the state
            // of the group they stand in.
            flushBytes();
            skip = skipStack.isEmpty() ? false : skipStack.takeLast();
            break;
        case RtfToken::Text:
            for (qsizetype i = t.begin; i < t.end; ++i) {
                if (rtf[i] != u'\r' && rtf[i] != u'\n')
                    put(rtf[i]);
            }
            break;
        case RtfToken::Hex:
            if (pendingSkip > 0)
                --pendingSkip;
            else
                pendingBytes += char(t.byte);
            break;
        case RtfToken::Binary:
            break;
        case RtfToken::Symbol:
            if (t.isSymbol(u'*'))
                skip = true;
            else if (t.isSymbol(u'~'))
                put(QChar(0xA0));
            else if (t.isSymbol(u'\\') || t.isSymbol(u'{') || t.isSymbol(u'}'))
                put(t.word[0]);
            break;
        case RtfToken::Word:
            if (t.isWord("par") || t.isWord("line")) {
                put(u'\r');
                put(u'\n');
            } else if (t.isWord("tab")) {
                put(u'\t');
            } else if (t.isWord("uc")) {
                ucSkip = int(std::clamp<qint64>(t.param, 0, 8));
            } else if (t.isWord("u")) {
                // Negative numbers stand for the upper half of the 16-bit range: -3913 becomes
                // 61623, U+F0B7.
                const int number = int(std::clamp<qint64>(t.param, -32768, 65535));
                put(QChar(char16_t(number < 0 ? number + 65536 : number)));
                // Set after the put, which would otherwise swallow the character itself.
                pendingSkip = ucSkip;
            } else if (t.isWord("fonttbl") || t.isWord("colortbl") || t.isWord("stylesheet") || t.isWord("info")
                       || t.isWord("pict") || t.isWord("object") || t.isWord("header") || t.isWord("footer")) {
                skip = true;
            }
            break;
        }
    }
    flushBytes();
    // The last paragraph mark of a document ends it rather than opening an empty line.
    while (out.endsWith(QLatin1String("\r\n")))
        out.chop(2);
    return out;
}

} // namespace RtfPlainText
