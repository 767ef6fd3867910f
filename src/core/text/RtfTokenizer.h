#pragma once

#include <QByteArrayView>
#include <QStringView>

#include <string_view>

// The lexical units of RTF, the one reading of them that the rich-text reader, the plain-text
// view and the merge of two dossiers share. The tokens cover every character of the text once,
// in order, so that a reader can also copy a document back token by token. The text is outside
// data: a damaged escape, an absurd number or a length past the end gives tokens all the same.
struct RtfToken
{
    enum Type {
        Open,   // "{"
        Close,  // "}"
        Word,   // a control word: "\" letters, an optional number, an optional space
        Symbol, // "\" and one other character ("\\", "\{", "\~", "\*", a line break...)
        Hex,    // "\'hh": one byte of the document's code page
        Binary, // the bytes that "\binN" announces, N characters of them
        Text,   // characters other than braces and backslashes
    };

    Type type = Text;
    qsizetype begin = 0;
    qsizetype end = 0;
    QStringView word; // Word: its letters; Symbol: the character after "\", empty at the end
    bool hasParam = false;
    qint64 param = 0; // Word: the number, kept within ±MaxParam
    int byte = 0;     // Hex: the byte
    // A "\'" without two hex digits (readers disagree on what follows it), or a "\" that ends
    // the text.
    bool malformed = false;

    static constexpr qint64 MaxParam = 1000000000;

    bool isWord(std::string_view name) const
    {
        if (type != Word || word.size() != qsizetype(name.size()))
            return false;
        for (qsizetype k = 0; k < word.size(); ++k) {
            if (word[k].unicode() != char16_t(name[size_t(k)]))
                return false;
        }
        return true;
    }
    bool isSymbol(char16_t c) const { return type == Symbol && word.size() == 1 && word[0] == c; }
};

class RtfTokenizer
{
public:
    explicit RtfTokenizer(QStringView text) : m_text(text) {}

    // True when the text starts with "{\rtf", case ignored: the one test of rich text.
    static bool isRtf(QStringView text);
    static bool isRtf(QByteArrayView bytes);

    bool atEnd() const { return m_pos >= m_text.size(); }
    qsizetype position() const { return m_pos; }
    // The next token; call only while !atEnd().
    RtfToken next();

private:
    QStringView m_text;
    qsizetype m_pos = 0;
    qint64 m_binary = 0; // the characters a "\bin" just announced
};
