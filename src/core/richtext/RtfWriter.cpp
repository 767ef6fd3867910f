/*
 * Walks the document once, paragraph by paragraph, and builds the RTF body while collecting the
 * fonts and colours it meets. The header with their tables can therefore only be composed after
 * the last paragraph, and it is put in front of the body at the end. Character formatting is
 * written as differences from the previous run, so the order in which runs are written matters.
 * Control words, escapes and plain characters share one flag that tells whether a separating space
 * is still owed.
 */
#include "richtext/RtfWriter.h"

#include "richtext/RichTextFormat.h"
#include "text/Cp1252.h"

#include <QBrush>
#include <QColor>
#include <QFont>
#include <QList>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextList>

#include <algorithm>
#include <cmath>

using namespace RichTextFormat;

namespace {

constexpr int kMaxHalfPoints = 3276;

// One entry of the font table. All three fields count in the comparison, so one family used with
// two character sets gets two entries, each with its own \fcharset.
struct FontKey
{
    QString name;
    int charset = kAnsiCharset;
    int fontClass = FontNil;
    bool operator==(const FontKey&) const = default;
};

// The character formatting a reader has in force at the end of the body so far. It carries over
// from one paragraph to the next, because \pard resets paragraph properties but not character
// ones.
struct RunState
{
    // No table index is -1, so the first setRun writes an \f whatever the font.
    int font = -1;
    // RTF starts at 12 points, that is 24 half-points; text of that size needs no \fs until
    // another size has been written.
    int halfPoints = 24;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strike = false;
    int colour = 0;
    int background = 0;
};

int twips(double pixels)
{
    return static_cast<int>(std::lround(pixels * kTwipsPerPixel));
}

class Writer
{
public:
    explicit Writer(const QTextDocument& document) : m_doc(document) {}
    QString run();

private:
    void word(const char* name);
    void word(const char* name, int value);
    void literal(QChar c);
    void text(QStringView s, int codePage);
    void setRun(const QTextCharFormat& format);
    void writeBullet(const QTextBlock& block, const QTextList* list);
    int fontIndex(const FontKey& key);
    int colourIndex(const QBrush& brush);
    QString header() const;

    const QTextDocument& m_doc;
    QList<FontKey> m_fonts;
    QList<QColor> m_colours;
    QString m_body;
    RunState m_state;
    int m_codePage = 1252;
    // True while the body ends in a control word. A letter or digit written directly after it
    // would be read as part of the word or its number; a backslash, a brace or a line break ends
    // it without help.
    bool m_needDelimiter = false;
};

void Writer::word(const char* name)
{
    m_body += u'\\';
    m_body += QLatin1StringView(name);
    m_needDelimiter = true;
}

void Writer::word(const char* name, int value)
{
    word(name);
    m_body += QString::number(value);
}

void Writer::literal(QChar c)
{
    // The reader swallows this one space as the delimiter. Text "5" after \fs20 becomes "\fs20 5"
    // rather than \fs205, and text that itself begins with a space comes out with two.
    if (m_needDelimiter)
        m_body += u' ';
    m_needDelimiter = false;
    m_body += c;
}

void Writer::text(QStringView s, int codePage)
{
    for (const QChar c : s) {
        const char16_t u = c.unicode();
        if (u == u'\\' || u == u'{' || u == u'}') {
            m_body += u'\\';
            m_body += c;
            m_needDelimiter = false;
        } else if (u == u'\t') {
            word("tab");
        } else if (u == 0x2028) {
            word("line");
        } else if (u < 0x20 || u == 0x7F || u == 0xFFFC) {
            continue; // control characters and the places of embedded objects carry no text
        } else if (u < 0x80) {
            literal(c);
        } else {
            const auto byte = codePage == 1252 ? Cp1252::encode(QStringView(&c, 1)) : std::nullopt;
            if (byte) {
                m_body += QStringLiteral("\\'%1").arg(static_cast<uint>(static_cast<quint8>(byte->at(0))), 2, 16, QChar(u'0'));
            } else {
                m_body += QStringLiteral("\\u%1?").arg(static_cast<qint16>(u));
            }
            m_needDelimiter = false;
        }
    }
}

// Entries are appended and never moved or removed, so an index already written into the body stays
// valid when the header lists the table.
int Writer::fontIndex(const FontKey& key)
{
    const qsizetype found = m_fonts.indexOf(key);
    if (found >= 0)
        return static_cast<int>(found);
    m_fonts.append(key);
    return static_cast<int>(m_fonts.size() - 1);
}

int Writer::colourIndex(const QBrush& brush)
{
    if (brush.style() == Qt::NoBrush)
        return 0;
    // Converting to RGB and dropping the alpha lets equal colours compare equal however they were
    // specified, so each gets one table entry.
    const QColor colour = brush.color().toRgb();
    const QColor opaque(colour.red(), colour.green(), colour.blue());
    qsizetype found = m_colours.indexOf(opaque);
    if (found < 0) {
        m_colours.append(opaque);
        found = m_colours.size() - 1;
    }
    return static_cast<int>(found) + 1; // entry 0 is the automatic colour
}

// Works out the complete new state first, then writes a control word just for what differs from
// m_state. Every text call and every empty paragraph relies on this having run before.
void Writer::setRun(const QTextCharFormat& format)
{
    const QFont defaultFont = m_doc.defaultFont();
    FontKey key;
    key.name = format.fontFamilies().toStringList().value(0);
    if (key.name.isEmpty())
        key.name = defaultFont.family();
    // A semicolon ends the name in the font table, so one inside the name would cut it short.
    key.name.remove(u';');
    key.charset = charsetOf(format);
    if (format.hasProperty(FontClassProperty)) {
        // The value later indexes the eight names in header(), so it must stay within 0 to 7.
        key.fontClass = std::clamp(format.intProperty(FontClassProperty), 0, 7);
    } else {
        switch (format.fontStyleHint()) {
        case QFont::Serif: key.fontClass = FontRoman; break;
        case QFont::SansSerif: key.fontClass = FontSwiss; break;
        case QFont::TypeWriter: key.fontClass = FontModern; break;
        case QFont::Cursive: key.fontClass = FontScript; break;
        case QFont::Decorative: key.fontClass = FontDecor; break;
        default: key.fontClass = FontNil; break;
        }
    }
    // A font sized in pixels reports -1 points and falls back to 12. Half-points keep sizes such
    // as 10.5, which becomes \fs21.
    double points = format.hasProperty(QTextFormat::FontPointSize) ? format.fontPointSize() : defaultFont.pointSizeF();
    if (points <= 0)
        points = 12;
    RunState next;
    next.font = fontIndex(key);
    next.halfPoints = std::clamp(static_cast<int>(std::lround(points * 2)), 1, kMaxHalfPoints);
    next.bold = format.fontWeight() > QFont::Normal;
    next.italic = format.fontItalic();
    next.underline = format.fontUnderline();
    next.strike = format.fontStrikeOut();
    next.colour = format.hasProperty(QTextFormat::ForegroundBrush) ? colourIndex(format.foreground()) : 0;
    next.background = format.hasProperty(QTextFormat::BackgroundBrush) ? colourIndex(format.background()) : 0;

    if (next.font != m_state.font)
        word("f", next.font);
    if (next.halfPoints != m_state.halfPoints)
        word("fs", next.halfPoints);
    if (next.bold != m_state.bold)
        next.bold ? word("b") : word("b", 0);
    if (next.italic != m_state.italic)
        next.italic ? word("i") : word("i", 0);
    if (next.underline != m_state.underline)
        next.underline ? word("ul") : word("ulnone");
    if (next.strike != m_state.strike)
        next.strike ? word("strike") : word("strike", 0);
    if (next.colour != m_state.colour)
        word("cf", next.colour);
    if (next.background != m_state.background)
        word("highlight", next.background);
    m_state = next;
    m_codePage = codePageOfCharset(key.charset);
}

// Styles without a numbering word here, such as disc, circle and square, are all written as the
// same Symbol bullet.
void Writer::writeBullet(const QTextBlock& block, const QTextList* list)
{
    const QTextListFormat::Style style = list->format().style();
    const char* numbering = nullptr;
    switch (style) {
    case QTextListFormat::ListDecimal: numbering = "pndec"; break;
    case QTextListFormat::ListLowerAlpha: numbering = "pnlcltr"; break;
    case QTextListFormat::ListUpperAlpha: numbering = "pnucltr"; break;
    case QTextListFormat::ListLowerRoman: numbering = "pnlcrm"; break;
    case QTextListFormat::ListUpperRoman: numbering = "pnucrm"; break;
    default: break;
    }
    // The bullet as older readers show it, then the bullet's definition; both are groups, so
    // the running character state is untouched.
    const bool symbolBullet = numbering == nullptr;
    // A numbered first paragraph comes before any setRun, when the state's font is still -1. It
    // takes 0, the index its own text is about to receive, as the table is still empty.
    const int bulletFont = symbolBullet ? fontIndex(FontKey{QStringLiteral("Symbol"), kSymbolCharset, FontTech})
                                        : std::max(m_state.font, 0);
    m_body += QStringLiteral("{\\pntext\\f%1 ").arg(bulletFont);
    if (symbolBullet)
        m_body += QStringLiteral("\\'b7");
    else
        m_body += list->itemText(block).remove(u'\\').remove(u'{').remove(u'}');
    // The \* mark lets a reader that does not know \pn skip the whole group; such a reader still
    // shows the \pntext before it.
    m_body += QStringLiteral("\\tab}{\\*\\pn");
    if (symbolBullet)
        m_body += QStringLiteral("\\pnlvlblt\\pnf%1\\pnindent0{\\pntxtb\\'b7}}").arg(bulletFont);
    else
        m_body += QStringLiteral("\\pnlvlbody\\%1\\pnstart1\\pnindent0{\\pntxta .}}").arg(QLatin1StringView(numbering));
    m_needDelimiter = false;
}

QString Writer::run()
{
    for (QTextBlock block = m_doc.begin(); block.isValid(); block = block.next()) {
        const QTextBlockFormat format = block.blockFormat();
        // Clears the paragraph properties of the previous block, which is why the zero and
        // left-aligned cases below need no control word.
        word("pard");
        const QTextList* list = block.textList();
        if (list) {
            writeBullet(block, list);
            // Qt counts list indents from 1 and \ilvl from 0: an indent of 3 gives \ilvl2, an
            // indent of 1 writes nothing. Deeper lists stop at 8, the last of RTF's nine levels.
            if (const int level = list->format().indent() - 1; level > 0)
                word("ilvl", std::min(level, 8));
        }
        const Qt::Alignment align = format.alignment() & Qt::AlignHorizontal_Mask;
        if (align & Qt::AlignHCenter)
            word("qc");
        else if (align & (Qt::AlignRight | Qt::AlignTrailing))
            word("qr");
        else if (align & Qt::AlignJustify)
            word("qj");
        int li = twips(format.leftMargin());
        int fi = twips(format.textIndent());
        if (list) {
            const int kept = format.hasProperty(LeftIndentProperty) ? format.intProperty(LeftIndentProperty) : -1;
            // The stored indent is used only while it still explains the current margin; once the
            // margin has been changed, the indent is computed from it. The stored value matters
            // below kListIndentTwips, where the margin is cut to 0 and adding the constant back
            // would give too large an indent.
            li = kept >= 0 && std::max(0, kept - kListIndentTwips) == li ? kept : li + kListIndentTwips;
            fi = format.intProperty(FirstIndentProperty);
        }
        if (fi != 0)
            word("fi", fi);
        if (li != 0)
            word("li", li);
        if (const int ri = twips(format.rightMargin()); ri != 0)
            word("ri", ri);
        if (const int sb = twips(format.topMargin()); sb != 0)
            word("sb", sb);
        if (const int sa = twips(format.bottomMargin()); sa != 0)
            word("sa", sa);
        bool anyText = false;
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.isValid() || fragment.text().isEmpty())
                continue;
            setRun(fragment.charFormat());
            text(fragment.text(), m_codePage);
            anyText = true;
        }
        if (!anyText)
            setRun(block.charFormat()); // an empty paragraph keeps the format typing will use
        word("par");
        // Readers ignore a bare line break in RTF, but it does end the \par control word, so no
        // space is owed to the next paragraph.
        m_body += u'\n';
        m_needDelimiter = false;
    }
    return header() + m_body + u'}';
}

QString Writer::header() const
{
    // Indexed by FontKey::fontClass, so the order must follow the class numbers.
    static const char* const kClasses[] = {"fnil", "froman", "fswiss", "fmodern", "fscript", "fdecor", "ftech", "fbidi"};
    QString out = QStringLiteral("{\\rtf1\\ansi\\ansicpg1252\\deff0\\deftab720{\\fonttbl");
    for (qsizetype i = 0; i < m_fonts.size(); ++i) {
        const FontKey& font = m_fonts[i];
        out += QStringLiteral("{\\f%1\\%2\\fcharset%3 ")
                   .arg(i)
                   .arg(QLatin1StringView(kClasses[font.fontClass]))
                   .arg(font.charset);
        // A separate writer gives the name the same escaping as body text without touching this
        // one's body or delimiter flag.
        Writer names(m_doc);
        names.text(font.name, codePageOfCharset(font.charset));
        out += names.m_body;
        out += QStringLiteral(";}");
    }
    // The lone semicolon is the empty entry 0, the automatic colour; the collected colours follow
    // from 1, as colourIndex numbers them.
    out += QStringLiteral("}\n{\\colortbl ;");
    for (const QColor& colour : m_colours)
        out += QStringLiteral("\\red%1\\green%2\\blue%3;").arg(colour.red()).arg(colour.green()).arg(colour.blue());
    // Needs no trailing space: a document has at least one block, so the body begins with the
    // backslash of \pard.
    out += QStringLiteral("}\n\\viewkind4\\uc1");
    return out;
}

} // namespace

namespace RtfWriter {

QString write(const QTextDocument& document)
{
    return Writer(document).run();
}

} // namespace RtfWriter
