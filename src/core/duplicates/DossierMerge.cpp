/*
 * Joins two texts, each plain or RTF, into one that still reads as a single document. append
 * chooses the case: two plain texts are put one after the other, and as soon as one is RTF the
 * result is RTF. analyse then finds the header, tables, body and end of an RTF text, carried
 * rewrites the other document's tokens so that font and colour numbers do not collide, and
 * appendToRtf inserts tables and body into the kept text. Damaged input is expected throughout,
 * which is why missing closing braces are counted and added. Token positions are offsets into one
 * particular string, so the text and its tokens must change together.
 */
#include "duplicates/DossierMerge.h"

#include "text/RtfTokenizer.h"

#include <QList>
#include <QSet>

#include <algorithm>

namespace {

struct Token
{
    enum Type { Open, Close, Word, Symbol, Text };
    Type type = Text;
    // begin and end are offsets into the tokenized text, with end just past the last character, so
    // end - begin is the length.
    qsizetype begin = 0;
    qsizetype end = 0;
    QString word; // control word without backslash, or the symbol's character
    bool hasParam = false;
    qint64 param = 0;
    bool malformed = false;
};

// The shared tokens, with the word kept as a string for the tables below; an escaped byte is
// a symbol here and binary data text, both copied as they are.
QList<Token> tokenize(const QString& s)
{
    QList<Token> tokens;
    RtfTokenizer lexer(s);
    while (!lexer.atEnd()) {
        const RtfToken r = lexer.next();
        Token t;
        t.begin = r.begin;
        t.end = r.end;
        t.hasParam = r.hasParam;
        t.param = r.param;
        t.malformed = r.malformed;
        switch (r.type) {
        case RtfToken::Open: t.type = Token::Open; break;
        case RtfToken::Close: t.type = Token::Close; break;
        case RtfToken::Word: t.type = Token::Word; break;
        case RtfToken::Symbol:
        case RtfToken::Hex: t.type = Token::Symbol; break;
        case RtfToken::Binary:
        case RtfToken::Text: t.type = Token::Text; break;
        }
        t.word = r.word.toString();
        tokens.append(t);
    }
    return tokens;
}

// Control words that may stand before the body. analyse steps over them to find where the body
// begins, so a word missing here would start the body early; carried drops them from the outer
// level of the other document, so its page size and margins do not override the kept ones.
bool isHeaderWord(const QString& w)
{
    static const QSet<QString> words = {
        QStringLiteral("rtf"),       QStringLiteral("ansi"),      QStringLiteral("mac"),
        QStringLiteral("pc"),        QStringLiteral("pca"),       QStringLiteral("ansicpg"),
        QStringLiteral("deff"),      QStringLiteral("adeff"),     QStringLiteral("deflang"),
        QStringLiteral("deflangfe"), QStringLiteral("adeflang"),  QStringLiteral("stshfdbch"),
        QStringLiteral("stshfloch"), QStringLiteral("stshfhich"), QStringLiteral("stshfbi"),
        QStringLiteral("fromtext"),  QStringLiteral("fromhtml"),  QStringLiteral("viewkind"),
        QStringLiteral("viewscale"), QStringLiteral("paperw"),    QStringLiteral("paperh"),
        QStringLiteral("margl"),     QStringLiteral("margr"),     QStringLiteral("margt"),
        QStringLiteral("margb"),     QStringLiteral("gutter"),    QStringLiteral("deftab"),
        QStringLiteral("widowctrl"), QStringLiteral("landscape"), QStringLiteral("nouicompat")};
    return words.contains(w);
}

// Groups that belong to the header, used in the same two places as isHeaderWord. A table missing
// here would be taken for body and copied into the middle of the kept document.
bool isHeaderGroup(const QString& w)
{
    static const QSet<QString> words = {
        QStringLiteral("fonttbl"),   QStringLiteral("colortbl"),  QStringLiteral("stylesheet"),
        QStringLiteral("info"),      QStringLiteral("listtable"), QStringLiteral("listoverridetable"),
        QStringLiteral("filetbl"),   QStringLiteral("revtbl"),    QStringLiteral("rsidtbl"),
        QStringLiteral("generator"), QStringLiteral("xmlnstbl"),  QStringLiteral("themedata"),
        QStringLiteral("colorschememapping"), QStringLiteral("latentstyles"), QStringLiteral("datastore"),
        QStringLiteral("mmathPr"),   QStringLiteral("pgdsctbl"),  QStringLiteral("defchp"),
        QStringLiteral("defpap"),    QStringLiteral("userprops"), QStringLiteral("wgrffmtfilter")};
    return words.contains(w);
}

// The number after these words is an entry of the font table, so it has to move when the tables
// are joined.
bool isFontRef(const QString& w)
{
    return w == QLatin1StringView("f") || w == QLatin1StringView("af");
}

// The number after these words is a position in the colour table, counted from 0; it moves by the
// number of entries the kept table has.
bool isColorRef(const QString& w)
{
    static const QSet<QString> words = {
        QStringLiteral("cf"),      QStringLiteral("cb"),        QStringLiteral("highlight"),
        QStringLiteral("chcbpat"), QStringLiteral("chcfpat"),   QStringLiteral("cbpat"),
        QStringLiteral("cfpat"),   QStringLiteral("brdrcf"),    QStringLiteral("clcbpat"),
        QStringLiteral("clcfpat"), QStringLiteral("clcbpatraw"), QStringLiteral("clcfpatraw"),
        QStringLiteral("trcbpat"), QStringLiteral("trcfpat"),   QStringLiteral("ulc")};
    return words.contains(w);
}

// References to the other document's style sheet, which is not carried over.
bool isStyleRef(const QString& w)
{
    return w == QLatin1StringView("s") || w == QLatin1StringView("cs") || w == QLatin1StringView("ds")
        || w == QLatin1StringView("ts");
}

// The control word that names a group: "{\fonttbl" or "{\*\generator".
QString groupWord(const QList<Token>& t, qsizetype open)
{
    qsizetype k = open + 1;
    if (k < t.size() && t[k].type == Token::Symbol && t[k].word == QLatin1StringView("*"))
        ++k;
    return k < t.size() && t[k].type == Token::Word ? t[k].word : QString();
}

// The token that closes the group opened at `open`, or the token count when it never closes.
qsizetype groupEnd(const QList<Token>& t, qsizetype open)
{
    // The token at `open` must itself be an opening brace: it raises the depth to 1, and its
    // partner brings it back to 0.
    int depth = 0;
    for (qsizetype k = open; k < t.size(); ++k) {
        if (t[k].type == Token::Open)
            ++depth;
        else if (t[k].type == Token::Close && --depth == 0)
            return k;
    }
    return t.size();
}

// What analyse learns about one RTF text. The Open, Close and Start members are indices into
// tokens, not positions in text; positionOf converts them. -1 means that a table or number was not
// found, and bodyStart equal to topClose means that there is no body.
struct Document
{
    QString text;
    QList<Token> tokens;
    qsizetype topClose = -1;  // token closing the outer group; tokens.size() when damaged
    int unclosed = 0;         // groups still open at the end of a damaged document
    qsizetype bodyStart = -1; // first token after the header
    qsizetype fontOpen = -1, fontClose = -1;
    qsizetype colorOpen = -1, colorClose = -1;
    qint64 deff = -1;
    qint64 maxFont = -1;     // highest font number the font table defines
    qint64 maxFontUsed = -1; // highest \f anywhere
    int colorCount = 0;
};

Document analyse(const QString& text)
{
    // The repairs come first, because the indices found afterwards are valid just for the final
    // text and token list.
    Document d;
    d.text = text;
    d.tokens = tokenize(text);
    // An escape that is not one (a "\'" without two hex digits) would let readers disagree on
    // where groups end once text is appended; it is dropped.
    if (std::any_of(d.tokens.cbegin(), d.tokens.cend(), [](const Token& t) { return t.malformed; })) {
        QString clean;
        clean.reserve(text.size());
        for (const Token& t : std::as_const(d.tokens)) {
            if (!t.malformed)
                clean += QStringView(text).mid(t.begin, t.end - t.begin);
        }
        // Dropping pieces shifts everything behind them, so the offsets of the old tokens no
        // longer fit and the text is tokenized again.
        d.text = clean;
        d.tokens = tokenize(clean);
    }
    // A document cut inside an escape would swallow what is appended after it.
    if (!d.tokens.isEmpty()) {
        const Token& last = d.tokens.last();
        // A whole symbol has at least 2 characters and a whole hex escape such as "\'e9" has 4;
        // anything shorter at the very end was cut off.
        const qsizetype length = last.end - last.begin;
        if (last.type == Token::Symbol && (length < 2 || (last.word == QLatin1StringView("'") && length < 4))) {
            // The text is cut before the token is removed, since `last` refers into the list. The
            // remaining tokens lie before the cut and stay valid.
            d.text.truncate(last.begin);
            d.tokens.removeLast();
        }
    }
    const QList<Token>& t = d.tokens;
    // The outer group starts at the first brace.
    qsizetype start = 0;
    // Without any brace, start and topClose both become the token count, and the loops below do
    // not run.
    while (start < t.size() && t[start].type != Token::Open)
        ++start;
    d.topClose = start < t.size() ? groupEnd(t, start) : t.size();
    int depth = 0;
    for (qsizetype k = start; k < d.topClose; ++k) {
        if (t[k].type == Token::Open)
            ++depth;
        else if (t[k].type == Token::Close)
            --depth;
        else if (t[k].type == Token::Word && isFontRef(t[k].word) && t[k].hasParam)
            d.maxFontUsed = qMax(d.maxFontUsed, t[k].param);
    }
    // The depth includes the outer group: "{\rtf1{\b x" leaves 2 groups open. When the outer group
    // does close, the loop stopped just before that brace, so the leftover depth of 1 is not
    // counted as damage.
    d.unclosed = d.topClose == t.size() ? qMax(0, depth) : 0;

    qsizetype k = start + 1;
    // This value stays when the loop finds nothing but header, and it marks a document without a
    // body.
    d.bodyStart = d.topClose;
    while (k < d.topClose) {
        const Token& tok = t[k];
        if (tok.type == Token::Word && isHeaderWord(tok.word)) {
            if (tok.word == QLatin1StringView("deff") && tok.hasParam)
                d.deff = tok.param;
            ++k;
            continue;
        }
        // Line breaks and blanks between header parts are not yet body text.
        if (tok.type == Token::Text && d.text.mid(tok.begin, tok.end - tok.begin).trimmed().isEmpty()) {
            ++k;
            continue;
        }
        if (tok.type == Token::Open && isHeaderGroup(groupWord(t, k))) {
            const QString word = groupWord(t, k);
            // A table that never closes would reach the end of the token list; the minimum keeps
            // it within the outer group.
            const qsizetype close = qMin(groupEnd(t, k), d.topClose);
            // The first font table is the one recorded; a later one is stepped over as header
            // without changing these fields.
            if (word == QLatin1StringView("fonttbl") && d.fontOpen < 0) {
                d.fontOpen = k;
                d.fontClose = close;
                for (qsizetype m = k; m < close; ++m) {
                    if (t[m].type == Token::Word && t[m].word == QLatin1StringView("f") && t[m].hasParam)
                        d.maxFont = qMax(d.maxFont, t[m].param);
                }
            } else if (word == QLatin1StringView("colortbl") && d.colorOpen < 0) {
                d.colorOpen = k;
                d.colorClose = close;
                // Each colour entry ends with a semicolon, so counting them counts the entries.
                // "{\colortbl;\red255\green0\blue0;}" has 2: the empty default at 0 and red at 1.
                for (qsizetype m = k; m < close; ++m) {
                    if (t[m].type == Token::Text)
                        d.colorCount += int(d.text.mid(t[m].begin, t[m].end - t[m].begin).count(u';'));
                }
            }
            // For an unclosed table this goes one past topClose, which ends the loop with no body
            // found.
            k = close + 1;
            continue;
        }
        d.bodyStart = k;
        break;
    }
    return d;
}

QString tokenText(const Document& d, const Token& t)
{
    return d.text.mid(t.begin, t.end - t.begin);
}

// A control word written again with another number, keeping its delimiting space.
QString renumbered(const Document& d, const Token& t, qint64 offset)
{
    // The space belongs to the control word and ends its number. Without it, "\f1 2" moved by 3
    // would become "\f42" instead of "\f4 2".
    const bool space = tokenText(d, t).endsWith(u' ');
    return u'\\' + t.word + QString::number(t.param + offset) + (space ? QStringLiteral(" ") : QString());
}

// Tokens of the other document, from..to, with fonts and colours moved by the offsets, its
// style references and document settings dropped, and every group it opens closed.
QString carried(const Document& d, qsizetype from, qsizetype to, qint64 fontOffset, qint64 colorOffset,
                bool skipHeaderGroups)
{
    QString out;
    int depth = 0;
    for (qsizetype k = from; k < to && k < d.tokens.size(); ++k) {
        const Token& t = d.tokens[k];
        switch (t.type) {
        case Token::Open:
            if (skipHeaderGroups && depth == 0 && isHeaderGroup(groupWord(d.tokens, k))) {
                // k is left on the closing brace and the loop's own step passes it. The limit of
                // to - 1 keeps an unclosed group from running beyond the range.
                k = qMin(groupEnd(d.tokens, k), to - 1);
                continue;
            }
            ++depth;
            out += u'{';
            break;
        case Token::Close:
            if (depth == 0)
                continue; // a stray brace would end the kept document early
            --depth;
            out += u'}';
            break;
        case Token::Word:
            // Words without a number are not renumbered and fall through to the tests below.
            // Header words are dropped at depth 0 alone, and just when the body is copied; inside
            // the font and colour tables the flag is false, and such words pass unchanged.
            if (t.hasParam && isFontRef(t.word))
                out += renumbered(d, t, fontOffset);
            else if (t.hasParam && isColorRef(t.word))
                out += renumbered(d, t, colorOffset);
            else if (isStyleRef(t.word) || (skipHeaderGroups && depth == 0 && isHeaderWord(t.word)))
                continue;
            else
                out += tokenText(d, t);
            break;
        default:
            out += tokenText(d, t);
            break;
        }
    }
    // Groups that the range leaves open are closed here, so the piece is balanced and cannot
    // swallow what follows it.
    out += QString(depth, u'}');
    return out;
}

struct Insertion
{
    qsizetype at;
    QString text;
};

QString applyInsertions(const QString& text, QList<Insertion> insertions)
{
    // Insertions at one position keep the order in which they were added. This matters when an
    // unclosed table runs to the end of the text: its new entries and the tail then share a
    // position, and the entries must come before the braces that close the table.
    std::stable_sort(insertions.begin(), insertions.end(),
                     [](const Insertion& a, const Insertion& b) { return a.at < b.at; });
    QString out;
    qsizetype from = 0;
    // Positions refer to the text before any insertion, so nothing has to be shifted: "abcd" with
    // X at 1 and Y at 3 gives "aXbcYd".
    for (const Insertion& ins : std::as_const(insertions)) {
        out += QStringView(text).mid(from, ins.at - from);
        out += ins.text;
        from = ins.at;
    }
    out += QStringView(text).mid(from);
    return out;
}

qsizetype positionOf(const Document& d, qsizetype token)
{
    // An index equal to the token count stands for the end of the text; the topClose of a damaged
    // document is such an index.
    return token < d.tokens.size() ? d.tokens[token].begin : d.text.size();
}

// The end of a document's outer group: what follows it is not part of the document and is left
// out; a damaged document's inner groups still open are closed there first, so that what is
// added after them is not hidden inside a table or a destination.
struct Ending
{
    qsizetype at = 0;
    QString innerCloses;
};

Ending endingOf(const Document& d)
{
    Ending e;
    e.at = positionOf(d, d.topClose);
    // The outer group is left open for the caller, whose last brace closes it: with 3 groups open,
    // two are closed here. A text without any brace has unclosed 0, and the qMax keeps the count
    // from becoming negative.
    if (d.topClose >= d.tokens.size())
        e.innerCloses = QString(qMax(0, d.unclosed - 1), u'}');
    return e;
}

// The kept document with `body` appended as a last group, and with the tables it needs.
QString appendToRtf(const Document& kept, const QString& fontEntries, const QString& colorEntries,
                    const QString& body)
{
    const Ending ending = endingOf(kept);
    const bool hasBody = kept.bodyStart < kept.topClose;
    QString newTables;
    QList<Insertion> insertions;
    // New entries go just before the closing brace of an existing table, so the numbers the kept
    // document uses still mean the same fonts and colours.
    if (!fontEntries.isEmpty()) {
        if (kept.fontOpen >= 0)
            insertions.append({positionOf(kept, kept.fontClose), fontEntries});
        else
            newTables += QStringLiteral("{\\fonttbl") + fontEntries + u'}';
    }
    if (!colorEntries.isEmpty()) {
        if (kept.colorOpen >= 0)
            insertions.append({positionOf(kept, kept.colorClose), colorEntries});
        else
            newTables += QStringLiteral("{\\colortbl") + colorEntries + u'}';
    }
    // Tables have to stand before the text that refers to them. With a body they go in front of
    // its first token; without one they go into the tail, ahead of the appended group.
    if (hasBody && !newTables.isEmpty())
        insertions.append({positionOf(kept, kept.bodyStart), newTables});
    QString tail = ending.innerCloses;
    if (!hasBody)
        tail += newTables;
    tail += QStringLiteral("\\par\r\n{\\pard\\plain\\uc1 ") + body + QStringLiteral("}}");
    insertions.append({ending.at, tail});
    return applyInsertions(kept.text.left(ending.at), insertions);
}

} // namespace

namespace DossierMerge {

QString rtfEscape(const QString& text)
{
    QString out;
    out.reserve(text.size() + 16);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        switch (c) {
        case u'\\': out += QLatin1StringView("\\\\"); break;
        case u'{': out += QLatin1StringView("\\{"); break;
        case u'}': out += QLatin1StringView("\\}"); break;
        case u'\t': out += QLatin1StringView("\\tab "); break;
        case u'\r':
            // A carriage return with its line feed is one line end; without the extra step the
            // pair would give two paragraphs.
            if (i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
            out += QLatin1StringView("\\par\r\n");
            break;
        case u'\n': out += QLatin1StringView("\\par\r\n"); break;
        default:
            // Other control characters are left out.
            if (c < 0x20)
                break;
            if (c < 0x80)
                out += QChar(c);
            else
                out += QStringLiteral("\\u%1?").arg(int(qint16(c)));
            break;
        }
    }
    return out;
}

QString append(const QString& kept, const QString& other)
{
    // Equal dossiers are not doubled, so merging two copies of one contact leaves the text as it
    // is.
    if (other.isEmpty() || other == kept)
        return kept;
    if (kept.isEmpty())
        return other;
    const bool keptRich = RtfTokenizer::isRtf(kept);
    const bool otherRich = RtfTokenizer::isRtf(other);
    if (!keptRich && !otherRich) {
        const bool breakNeeded = !kept.endsWith(u'\n') && !kept.endsWith(u'\r');
        return kept + (breakNeeded ? QStringLiteral("\r\n") : QString()) + other;
    }
    // Plain text brings no fonts or colours, so the kept tables stay as they are.
    if (keptRich && !otherRich)
        return appendToRtf(analyse(kept), {}, {}, rtfEscape(other));
    if (!keptRich) {
        // The kept text goes first, as paragraphs at the head of the other document's body.
        const Document d = analyse(other);
        const Ending ending = endingOf(d);
        // The \par stands inside the group, so the other document's body begins in a new
        // paragraph.
        const QString paragraphs =
            QStringLiteral("{\\pard\\plain\\uc1 ") + rtfEscape(kept) + QStringLiteral("\\par}\r\n");
        QString tail = ending.innerCloses;
        QList<Insertion> insertions;
        // Without a body the paragraphs go to the end, after the braces that close any inner group
        // left open.
        if (d.bodyStart < d.topClose)
            insertions.append({positionOf(d, d.bodyStart), paragraphs});
        else
            tail += paragraphs;
        // The text is cut before its outer closing brace, so the last brace is written again here;
        // for a damaged document it is the one that was missing.
        insertions.append({ending.at, tail + u'}'});
        return applyInsertions(d.text.left(ending.at), insertions);
    }

    const Document first = analyse(kept);
    const Document second = analyse(other);
    // The other document's fonts are numbered from the first free number: if the kept table
    // defines \f0 to \f2, the offset is 3 and \f1 becomes \f4. Without a font table the numbers
    // used in the text are avoided instead. When no font number occurs at all, -1 + 1 leaves the
    // other's numbers unchanged.
    const qint64 fontOffset = first.fontOpen >= 0 ? first.maxFont + 1 : first.maxFontUsed + 1;
    // The other's entries are added behind the kept ones, so its colours move by their count:
    // after 2 entries, \cf1 becomes \cf3.
    const qint64 colorOffset = first.colorCount;
    QString fonts;
    if (second.fontOpen >= 0) {
        // The entries without the group's own "{\fonttbl" and its closing brace.
        qsizetype from = second.fontOpen + 1;
        while (from < second.fontClose && second.tokens[from].type == Token::Word
               && second.tokens[from].word == QLatin1StringView("fonttbl"))
            ++from;
        fonts = carried(second, from, second.fontClose, fontOffset, 0, false);
    }
    QString colors;
    if (second.colorOpen >= 0) {
        qsizetype from = second.colorOpen + 1;
        while (from < second.colorClose && second.tokens[from].type == Token::Word
               && second.tokens[from].word == QLatin1StringView("colortbl"))
            ++from;
        // Colour entries have no numbers of their own, since their position counts; the shift is
        // applied to the references in the body.
        colors = carried(second, from, second.colorClose, 0, 0, false);
    }
    QString body;
    // The \plain before the body selects the kept document's default font, so the other's default
    // is named explicitly: \deff0 with an offset of 3 gives "\f3 ".
    if (second.deff >= 0 && second.fontOpen >= 0)
        body += QStringLiteral("\\f%1 ").arg(second.deff + fontOffset);
    // The range ends before the outer closing brace, which appendToRtf writes itself.
    body += carried(second, second.bodyStart, second.topClose, fontOffset, colorOffset, true);
    return appendToRtf(first, fonts, colors, body);
}

} // namespace DossierMerge
