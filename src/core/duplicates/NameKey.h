#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

struct UCollator;

// Names as the duplicate search compares them: the collator at primary strength, so that case,
// accents, spaces and punctuation do not count ("Dupont" = "DUPONT", "Hélène" = "Helene",
// "Jean-Pierre" = "Jean Pierre"), plus the transliterations of German and French letters that
// people type without the letter ("Müller" = "Mueller", "Strauß" = "Strauss", "Cœur" = "Coeur").
class NameKey
{
public:
    NameKey();
    ~NameKey();
    NameKey(const NameKey&) = delete;
    NameKey& operator=(const NameKey&) = delete;

    // The primary-strength key of a text; empty when the text has nothing that counts.
    QByteArray primary(const QString& text) const;

    // Every key two texts may meet under: the text itself and, when it holds ä, ö or ü, the
    // text with those letters written ae, oe, ue. Two texts are equal when their keys meet.
    QList<QByteArray> variants(const QString& text) const;

    bool equal(const QString& a, const QString& b) const;

    // The letters of one word that people write in two letters: "ß" "ss", "œ" "oe", "æ" "ae"
    // always; the umlauts "ä" "ae", "ö" "oe", "ü" "ue" only when `umlauts` is set.
    static QString transliterate(const QString& text, bool umlauts);

private:
    UCollator* m_collator = nullptr;
};
