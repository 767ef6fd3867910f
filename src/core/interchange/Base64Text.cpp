/*
 * Turns bytes into Base64 text and back. Encoding packs three bytes into a 24-bit number and reads
 * it out as four 6-bit indices into the alphabet; the variant that cuts lines runs that encoder
 * first and slices its result. Decoding maps characters back to 6-bit values, gathers them in
 * groups of four and returns early at a group that holds padding.
 */
#include "interchange/Base64Text.h"

namespace {

constexpr char Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Gives the character's value from 0 to 63, or -1 outside the alphabet. '=' gives -1 too, so
// decode tests for it before calling.
int sextet(char c)
{
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    return -1;
}

} // namespace

namespace Base64Text {

QByteArray encode(QByteArrayView bytes)
{
    QByteArray out;
    // Rounds up to whole groups: 4 bytes take (4 + 2) / 3 * 4 = 8 characters.
    out.reserve((bytes.size() + 2) / 3 * 4);
    qsizetype i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        const quint32 v = (quint8(bytes[i]) << 16) | (quint8(bytes[i + 1]) << 8) | quint8(bytes[i + 2]);
        out += Alphabet[(v >> 18) & 63];
        out += Alphabet[(v >> 12) & 63];
        out += Alphabet[(v >> 6) & 63];
        out += Alphabet[v & 63];
    }
    const qsizetype left = bytes.size() - i;
    // One byte fills two characters, the low 4 bits of the second being zero: "M" (0x4D) becomes
    // "TQ==".
    if (left == 1) {
        const quint32 v = quint8(bytes[i]) << 16;
        out += Alphabet[(v >> 18) & 63];
        out += Alphabet[(v >> 12) & 63];
        out += "==";
    } else if (left == 2) {
        const quint32 v = (quint8(bytes[i]) << 16) | (quint8(bytes[i + 1]) << 8);
        out += Alphabet[(v >> 18) & 63];
        out += Alphabet[(v >> 12) & 63];
        out += Alphabet[(v >> 6) & 63];
        out += '=';
    }
    return out;
}

QByteArray encodeLines(QByteArrayView bytes, QByteArrayView indent, int lineLength)
{
    const QByteArray text = encode(bytes);
    // A length of zero would keep the loop below from advancing.
    if (lineLength <= 0)
        lineLength = 76;
    QByteArray out;
    out.reserve(text.size() + (text.size() / lineLength + 1) * (indent.size() + 2));
    for (qsizetype at = 0; at < text.size(); at += lineLength) {
        out += indent;
        out += QByteArrayView(text).sliced(at, std::min<qsizetype>(lineLength, text.size() - at));
        out += "\r\n";
    }
    return out;
}

QByteArray decode(QByteArrayView text)
{
    QByteArray out;
    out.reserve(text.size() / 4 * 3 + 3);
    int group[4] = {0, 0, 0, 0};
    int count = 0;
    int padding = 0;
    for (const char c : text) {
        int v;
        if (c == '=') {
            v = 0;
            ++padding;
        } else {
            v = sextet(c);
            if (v < 0)
                continue;
            if (padding > 0) // data after padding inside a group: the group ends there
                v = 0, ++padding;
        }
        group[count++] = v;
        if (count < 4)
            continue;
        const quint32 bits = (quint32(group[0]) << 18) | (quint32(group[1]) << 12) | (quint32(group[2]) << 6)
            | quint32(group[3]);
        // Each padded place costs one byte: "TWE=" keeps 2, "TQ==" keeps 1, and three or more
        // places keep none.
        const int keep = padding == 0 ? 3 : (padding >= 3 ? 0 : 3 - padding);
        if (keep > 0)
            out += char((bits >> 16) & 0xFF);
        if (keep > 1)
            out += char((bits >> 8) & 0xFF);
        if (keep > 2)
            out += char(bits & 0xFF);
        if (padding > 0)
            return out;
        count = 0;
    }
    // A last group cut short still gives the whole bytes it holds.
    if (count >= 2) {
        // Two characters hold 12 bits, enough for one byte; three hold 18, enough for two unless
        // one of them was padding. A single leftover character has only 6 bits and is dropped.
        const quint32 bits = (quint32(group[0]) << 18) | (quint32(group[1]) << 12)
            | (count > 2 ? quint32(group[2]) << 6 : 0);
        out += char((bits >> 16) & 0xFF);
        if (count == 3 && padding == 0)
            out += char((bits >> 8) & 0xFF);
    }
    return out;
}

} // namespace Base64Text
