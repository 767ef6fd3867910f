#include "interchange/RtfPlainText.h"

#include "text/Cp1252.h"

#include <QList>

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

    const qsizetype n = rtf.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = rtf[i];
        if (c == u'{') {
            flushBytes();
            // Nesting is bounded by the text's length; a hostile file only costs memory it brought.
            skipStack.append(skip);
            continue;
        }
        if (c == u'}') {
            flushBytes();
            skip = skipStack.isEmpty() ? false : skipStack.takeLast();
            continue;
        }
        if (c == u'\r' || c == u'\n')
            continue;
        if (c != u'\\') {
            put(c);
            continue;
        }
        if (i + 1 >= n)
            break;
        const QChar next = rtf[i + 1];
        if (next == u'\'' && i + 3 < n) {
            bool ok = false;
            const int byte = rtf.mid(i + 2, 2).toInt(&ok, 16);
            i += 3;
            if (!ok)
                continue;
            if (pendingSkip > 0) {
                --pendingSkip;
                continue;
            }
            pendingBytes += char(byte);
            continue;
        }
        if (!next.isLetter()) {
            ++i;
            if (next == u'*')
                skip = true;
            else if (next == u'~')
                put(QChar(0xA0));
            else if (next == u'\\' || next == u'{' || next == u'}')
                put(next);
            continue;
        }
        qsizetype j = i + 1;
        while (j < n && rtf[j].isLetter() && j - i < 32)
            ++j;
        const QString word = rtf.mid(i + 1, j - i - 1);
        qsizetype k = j;
        if (k < n && rtf[k] == u'-')
            ++k;
        while (k < n && rtf[k].isDigit() && k - j < 10)
            ++k;
        const bool hasNumber = k > j && rtf[k - 1].isDigit();
        const int number = hasNumber ? rtf.mid(j, k - j).toInt() : 0;
        if (k < n && rtf[k] == u' ')
            ++k;
        i = k - 1;

        if (word == u"par" || word == u"line") {
            put(u'\r');
            put(u'\n');
        } else if (word == u"tab") {
            put(u'\t');
        } else if (word == u"uc") {
            ucSkip = std::clamp(number, 0, 8);
        } else if (word == u"u") {
            put(QChar(char16_t(number < 0 ? number + 65536 : number)));
            pendingSkip = ucSkip;
        } else if (word == u"fonttbl" || word == u"colortbl" || word == u"stylesheet" || word == u"info"
                   || word == u"pict" || word == u"object" || word == u"header" || word == u"footer") {
            skip = true;
        }
    }
    flushBytes();
    // The last paragraph mark of a document ends it rather than opening an empty line.
    while (out.endsWith(QLatin1String("\r\n")))
        out.chop(2);
    return out;
}

} // namespace RtfPlainText
