/*
 * Cuts RTF text into tokens, one per call, keeping only the position and a count of announced
 * binary characters between calls. next() picks the token type from the character at the position
 * and moves the position to the token's end, so each token starts where the last one stopped.
 * Words are views into the source text, which must outlive them.
 */
#include "text/RtfTokenizer.h"

#include <QByteArrayView>

#include <algorithm>

namespace {

bool isAsciiLetter(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z');
}

bool isAsciiDigit(QChar c)
{
    return c.unicode() >= u'0' && c.unicode() <= u'9';
}

int hexValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    return -1;
}

} // namespace

bool RtfTokenizer::isRtf(QStringView text)
{
    return text.startsWith(u"{\\rtf", Qt::CaseInsensitive);
}

bool RtfTokenizer::isRtf(QByteArrayView bytes)
{
    // Latin-1 gives one character per byte, so five bytes suffice and the rest is never converted.
    return bytes.size() >= 5 && isRtf(QString::fromLatin1(bytes.first(5)));
}

RtfToken RtfTokenizer::next()
{
    const qsizetype n = m_text.size();
    RtfToken t;
    t.begin = m_pos;
    // Comes first because binary data may hold braces and backslashes. With 100 characters
    // announced and 7 left, the token covers 7.
    if (m_binary > 0) {
        t.type = RtfToken::Binary;
        t.end = m_pos + qsizetype(std::min<qint64>(m_binary, n - m_pos));
        m_binary = 0;
        m_pos = t.end;
        return t;
    }
    const QChar c = m_text[m_pos];
    if (c == u'{' || c == u'}') {
        t.type = c == u'{' ? RtfToken::Open : RtfToken::Close;
        t.end = ++m_pos;
        return t;
    }
    if (c != u'\\') {
        qsizetype j = m_pos;
        while (j < n && m_text[j] != u'{' && m_text[j] != u'}' && m_text[j] != u'\\')
            ++j;
        t.type = RtfToken::Text;
        t.end = m_pos = j;
        return t;
    }
    if (m_pos + 1 < n && isAsciiLetter(m_text[m_pos + 1])) {
        qsizetype j = m_pos + 1;
        while (j < n && isAsciiLetter(m_text[j]))
            ++j;
        t.type = RtfToken::Word;
        t.word = m_text.sliced(m_pos + 1, j - m_pos - 1);
        // A "-" is the number's sign only before a digit; alone it is text.
        const bool negative = j + 1 < n && m_text[j] == u'-' && isAsciiDigit(m_text[j + 1]);
        if (negative)
            ++j;
        // In "\li-360 x" the sign is already skipped; the digits give 360, stored as -360, and the
        // text token starts at "x".
        qint64 value = 0;
        while (j < n && isAsciiDigit(m_text[j])) {
            t.hasParam = true;
            // Capped at each digit, so a long number cannot overflow, yet all its digits are
            // consumed.
            value = std::min<qint64>(value * 10 + (m_text[j].unicode() - u'0'), RtfToken::MaxParam);
            ++j;
        }
        t.param = negative ? -value : value;
        // One space belongs to the word; a second one is text.
        if (j < n && m_text[j] == u' ')
            ++j;
        t.end = m_pos = j;
        if (t.hasParam && t.param > 0 && t.word == u"bin")
            m_binary = t.param;
        return t;
    }
    t.type = RtfToken::Symbol;
    if (m_pos + 1 >= n) {
        t.malformed = true;
        t.end = m_pos = n;
        return t;
    }
    t.word = m_text.sliced(m_pos + 1, 1);
    if (m_text[m_pos + 1] == u'\'') {
        // "\'e9" gives 14 * 16 + 9 = 233; a digit past the end counts as -1.
        const int high = m_pos + 2 < n ? hexValue(m_text[m_pos + 2]) : -1;
        const int low = m_pos + 3 < n ? hexValue(m_text[m_pos + 3]) : -1;
        if (high >= 0 && low >= 0) {
            t.type = RtfToken::Hex;
            t.byte = high * 16 + low;
            t.end = m_pos = m_pos + 4;
            return t;
        }
        t.malformed = true;
    }
    // A damaged "\'" takes two characters only, so in "\'4}" the brace still closes its group.
    t.end = m_pos = m_pos + 2;
    return t;
}
