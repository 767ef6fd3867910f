/*
 * Builds byte keys under which different spellings of a name compare equal. transliterate first
 * writes ligatures and ß as two letters, then primary turns the result into a collation key or,
 * without a collator, into case-folded UTF-8. variants adds a second key for umlauts spelled out,
 * and equal looks for a key common to both texts. Keys from the two modes do not match each other,
 * so compare only keys made by the same object.
 */
#include "duplicates/NameKey.h"

#include <unicode/ucol.h>

namespace {

bool isUmlautBase(char16_t c)
{
    return c == u'a' || c == u'o' || c == u'u' || c == u'A' || c == u'O' || c == u'U';
}

} // namespace

NameKey::NameKey()
{
    UErrorCode status = U_ZERO_ERROR;
    m_collator = ucol_open("fr", &status);
    if (U_FAILURE(status)) {
        // The root collation is built into the library; the French one comes from its data.
        status = U_ZERO_ERROR;
        m_collator = ucol_open("", &status);
    }
    if (U_FAILURE(status) || m_collator == nullptr) {
        // A null collator is a valid state: primary then folds case only, so accents and
        // punctuation count.
        m_collator = nullptr;
        return;
    }
    ucol_setStrength(m_collator, UCOL_PRIMARY);
    // Spaces, hyphens, apostrophes and dots are ignored: "Le Goff" = "Le-Goff" = "LeGoff".
    ucol_setAttribute(m_collator, UCOL_ALTERNATE_HANDLING, UCOL_SHIFTED, &status);
}

NameKey::~NameKey()
{
    if (m_collator != nullptr)
        ucol_close(m_collator);
}

QString NameKey::transliterate(const QString& text, bool umlauts)
{
    QString out;
    out.reserve(text.size() + 4);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        switch (c) {
        case u'ß': out += QLatin1StringView("ss"); continue;
        case u'ẞ': out += QLatin1StringView("SS"); continue;
        case u'œ': out += QLatin1StringView("oe"); continue;
        case u'Œ': out += QLatin1StringView("OE"); continue;
        case u'æ': out += QLatin1StringView("ae"); continue;
        case u'Æ': out += QLatin1StringView("AE"); continue;
        default: break;
        }
        if (umlauts) {
            switch (c) {
            case u'ä': out += QLatin1StringView("ae"); continue;
            case u'ö': out += QLatin1StringView("oe"); continue;
            case u'ü': out += QLatin1StringView("ue"); continue;
            case u'Ä': out += QLatin1StringView("AE"); continue;
            case u'Ö': out += QLatin1StringView("OE"); continue;
            case u'Ü': out += QLatin1StringView("UE"); continue;
            default: break;
            }
            // The same letters written decomposed, with a combining diaeresis after the vowel.
            if (c == 0x0308 && i > 0 && isUmlautBase(text[i - 1].unicode())) {
                // The vowel has already been copied, so only the mark is replaced: "u" plus the
                // diaeresis gives "ue". After any other letter the mark is kept.
                out += text[i - 1].isUpper() ? u'E' : u'e';
                continue;
            }
        }
        out += QChar(c);
    }
    return out;
}

QByteArray NameKey::primary(const QString& text) const
{
    const QString folded = transliterate(text, false);
    if (m_collator == nullptr)
        return folded.toCaseFolded().toUtf8();
    const auto* source = reinterpret_cast<const UChar*>(folded.utf16());
    const auto length = static_cast<int32_t>(folded.size());
    // A first guess at the size, at least 32 bytes: 20 characters get 48.
    QByteArray key(qMax<int32_t>(length * 2 + 8, 32), Qt::Uninitialized);
    int32_t needed = ucol_getSortKey(m_collator, source, length, reinterpret_cast<uint8_t*>(key.data()),
                                     static_cast<int32_t>(key.size()));
    // ucol_getSortKey returns the length it needs even when the buffer is too small; the key is
    // then incomplete and must be made again.
    if (needed > key.size()) {
        key.resize(needed);
        needed = ucol_getSortKey(m_collator, source, length, reinterpret_cast<uint8_t*>(key.data()),
                                 static_cast<int32_t>(key.size()));
    }
    // The key ends with its terminating zero byte; a text of ignorable characters only gives
    // a key with nothing before it.
    key.resize(qMax(0, needed - 1));
    return key;
}

// "Müller" has the keys of "Muller" and "Mueller" and so equals both, yet those two do not equal
// each other. Equality here cannot be chained.
QList<QByteArray> NameKey::variants(const QString& text) const
{
    QList<QByteArray> keys{primary(text)};
    const QString spelled = transliterate(text, true);
    // Both sides have ß and the ligatures replaced, so only umlauts lead to a second key.
    if (spelled != transliterate(text, false)) {
        QByteArray other = primary(spelled);
        if (other != keys.first())
            keys.append(std::move(other));
    }
    return keys;
}

// Two texts with nothing that counts share the empty key and are equal; callers that want
// otherwise must test for it, as keysOf does.
bool NameKey::equal(const QString& a, const QString& b) const
{
    const QList<QByteArray> ka = variants(a);
    const QList<QByteArray> kb = variants(b);
    for (const QByteArray& k : ka) {
        if (kb.contains(k))
            return true;
    }
    return false;
}
