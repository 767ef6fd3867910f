#include "text/Cp1252.h"

#include <algorithm>
#include <array>

namespace {

// 0x80..0x9F; an undefined byte maps to the C1 control of the same value.
constexpr std::array<char16_t, 32> kHigh = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

int byteFor(char16_t c)
{
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return c;
    for (int i = 0; i < 32; ++i) {
        if (kHigh[i] == c)
            return 0x80 + i;
    }
    return -1;
}

} // namespace

namespace Cp1252 {

QString decode(QByteArrayView bytes)
{
    // Empty texts allocate nothing; the rest is Latin-1 (converted in bulk) except for the
    // 0x80..0x9F bytes, which are put right afterwards.
    if (bytes.isEmpty())
        return {};
    QString text = QString::fromLatin1(bytes.data(), bytes.size());
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if ((p[i] & 0xE0) == 0x80)
            text[i] = QChar(kHigh[p[i] - 0x80]);
    }
    return text;
}

bool encodeTo(QStringView text, char* out)
{
    const char16_t* in = text.utf16();
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        // Runs of Latin-1 characters outside 0x80..0x9F are their own bytes: a block of them is
        // copied without a branch per character, which the compiler does many at a time.
        constexpr qsizetype Block = 16;
        if (n - i >= Block) {
            bool other = false;
            for (qsizetype k = 0; k < Block; ++k) {
                const char16_t c = in[i + k];
                other |= c > 0xFF || char16_t(c - 0x80) < 0x20;
                out[i + k] = static_cast<char>(c);
            }
            if (!other) {
                i += Block;
                continue;
            }
        }
        const qsizetype end = std::min(n, i + Block);
        for (; i < end; ++i) {
            const int b = byteFor(in[i]);
            if (b < 0)
                return false;
            out[i] = static_cast<char>(b);
        }
    }
    return true;
}

std::optional<QByteArray> encode(QStringView text)
{
    QByteArray bytes(text.size(), Qt::Uninitialized);
    if (!encodeTo(text, bytes.data()))
        return std::nullopt;
    return bytes;
}

bool canEncode(QStringView text)
{
    for (QChar c : text) {
        if (byteFor(c.unicode()) < 0)
            return false;
    }
    return true;
}

QByteArray encodeLossy(QStringView text)
{
    QByteArray bytes(text.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const int b = byteFor(text[i].unicode());
        bytes[i] = b < 0 ? '?' : static_cast<char>(b);
    }
    return bytes;
}

} // namespace Cp1252
