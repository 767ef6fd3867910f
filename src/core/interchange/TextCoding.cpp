/*
 * Decides whether incoming bytes are UTF-8 by checking every sequence, and decodes them as code
 * page 1252 when the check fails.
 */
#include "interchange/TextCoding.h"

#include "text/Cp1252.h"

namespace TextCoding {

bool isValidUtf8(QByteArrayView bytes)
{
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const qsizetype n = bytes.size();
    qsizetype i = 0;
    while (i < n) {
        const unsigned char c = p[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        int extra;
        // Only the second byte of a sequence can have a narrower range: E0 and F0 raise its lower
        // bound against overlong forms, ED lowers the upper one against surrogates, F4 against
        // values above U+10FFFF.
        unsigned char low = 0x80, high = 0xBF;
        if (c >= 0xC2 && c <= 0xDF) {
            extra = 1;
        } else if (c >= 0xE0 && c <= 0xEF) {
            extra = 2;
            if (c == 0xE0)
                low = 0xA0;
            else if (c == 0xED)
                high = 0x9F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            extra = 3;
            if (c == 0xF0)
                low = 0x90;
            else if (c == 0xF4)
                high = 0x8F;
        } else {
            return false;
        }
        // A sequence cut off by the end is invalid: E2 82 alone gives 0 + 2 >= 2.
        if (i + extra >= n)
            return false;
        if (p[i + 1] < low || p[i + 1] > high)
            return false;
        for (int k = 2; k <= extra; ++k) {
            if (p[i + k] < 0x80 || p[i + k] > 0xBF)
                return false;
        }
        i += extra + 1;
    }
    return true;
}

QString decodeGuess(QByteArrayView bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(bytes.sliced(3));
    if (isValidUtf8(bytes))
        return QString::fromUtf8(bytes);
    return Cp1252::decode(bytes);
}

} // namespace TextCoding
