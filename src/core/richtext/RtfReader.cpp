/*
 * Turns RTF text into the contents of a QTextDocument in one pass over the tokens. RtfReader::read
 * prepares the document and hands it to a Reader, which keeps a stack of groups; the top group
 * says where text goes and how it is formatted. Control words change that group, while text passes
 * through two buffers, raw bytes waiting for their code page and then a run of equally formatted
 * characters. Bytes must be flushed before the group state changes; the run carries its own copy.
 * Font, colour and list tables fill on the way and serve the formats.
 */
#include "richtext/RtfReader.h"

#include "richtext/RichTextFormat.h"
#include "text/Cp1252.h"
#include "text/RtfTokenizer.h"

#include <QBrush>
#include <QColor>
#include <QFont>
#include <QHash>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>

#include <algorithm>
#include <array>
#include <string_view>
#include <vector>

using namespace RichTextFormat;

namespace {

// Deeper groups than this are read as hidden: real documents nest a few dozen levels, and every
// level costs a copy of the formatting state.
constexpr int kMaxDepth = 256;
// Rich-edit limits: 1638 points, 22 inches.
constexpr int kMaxHalfPoints = 3276;
constexpr int kMaxTwips = 31680;
constexpr int kMaxUnicodeSkip = 16;
// Bounds the font, colour, list and override tables; entries beyond it are dropped.
constexpr int kMaxTableEntries = 4096;
constexpr int kMaxListLevels = 9;

// Where the words and text of a group go. A child group starts with its parent's destination, so
// everything nested in a Skip group stays hidden.
enum class Dest { Text, Skip, FontTable, ColorTable, ListTable, ListOverrideTable, Pn };

// Character formatting as indexes and half-points, turned into a QTextCharFormat only by
// charFormat. Equality decides whether new text joins the current run, so a new field takes part
// through the defaulted operator.
struct CharState
{
    int font = -1; // -1: the document's default font
    int halfPoints = 24;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strike = false;
    int colour = 0;
    int background = 0;
    bool operator==(const CharState&) const = default;
};

// Paragraph formatting, with lengths in twips; \pard puts back these defaults, which also ends a
// list.
struct ParaState
{
    Qt::Alignment align = Qt::AlignLeft;
    int li = 0;
    int ri = 0;
    int fi = 0;
    int sb = 0;
    int sa = 0;
    int pnStyle = 0; // QTextListFormat::Style from a \pn group, 0 for none
    // Above 0 it names a list override and outranks pnStyle.
    int ls = 0;
    int ilvl = 0;
};

// Everything an opening brace saves and a closing brace restores. pushGroup copies the whole
// struct, except for the two flags that belong to one group alone.
struct Group
{
    CharState ch;
    ParaState para;
    Dest dest = Dest::Text;
    int uc = 1;
    bool starPending = false;
    bool pnRoot = false; // the group that holds \pn: its list style goes to the enclosing group
};

struct FontEntry
{
    QString name;
    int charset = kAnsiCharset;
    int codePage = -1; // \cpg, overriding the character set's
    int fontClass = FontNil;
};

struct ListDef
{
    int id = 0;
    std::vector<int> levelFormats; // \levelnfc of each level
};

struct ListOverride
{
    int listId = 0;
    int ls = 0;
};

// Groups whose text is not part of the dossier's body. pntext and listtext hold the ready-made
// bullet or number, which would show twice beside the list marker Qt draws. The array size has to
// follow the entries: too small does not compile, too large adds empty names.
constexpr std::array<std::string_view, 84> kHiddenDestinations = {
    "stylesheet", "info", "pict", "object", "header", "headerl", "headerr", "headerf", "footer",
    "footerl", "footerr", "footerf", "footnote", "annotation", "atnid", "atnauthor", "atntime",
    "atnref", "atndate", "atnicn", "atrfstart", "atrfend", "xe", "tc", "txe", "rxe", "pntext",
    "listtext", "fldinst", "nonshppict", "shp", "shpinst", "shptxt", "sp", "sn", "sv", "datafield",
    "revtbl", "rsidtbl", "filetbl", "bkmkstart", "bkmkend", "template", "themedata",
    "colorschememapping", "latentstyles", "datastore", "xmlnstbl", "mmathPr", "generator",
    "pgdsctbl", "userprops", "docvar", "fchars", "lchars", "ftnsep", "ftnsepc", "ftncn", "aftnsep",
    "aftnsepc", "aftncn", "comment", "title", "subject", "author", "operator", "keywords",
    "doccomm", "company", "manager", "category", "hlinkbase", "background", "pnseclvl", "pntxta",
    "pntxtb", "objdata", "objclass", "objname", "result", "blipuid", "passwordhash", "protusertbl",
    "ftnalt"};

// ListStyleUndefined is 0, the value applyBlockFormat takes for no list, so a level of format 255
// becomes an ordinary paragraph.
QTextListFormat::Style styleOfLevelFormat(int nfc)
{
    switch (nfc) {
    case 0: return QTextListFormat::ListDecimal;
    case 1: return QTextListFormat::ListUpperRoman;
    case 2: return QTextListFormat::ListLowerRoman;
    case 3: return QTextListFormat::ListUpperAlpha;
    case 4: return QTextListFormat::ListLowerAlpha;
    case 255: return QTextListFormat::ListStyleUndefined;
    case 23:
    default: return QTextListFormat::ListDisc;
    }
}

// Characters QTextDocument keeps for its own structure (frame marks, object places, paragraph
// separators) or that no text holds; RTF text never stands for them.
bool isDocumentCharacter(QChar c)
{
    const char16_t u = c.unicode();
    if (u < 0x20)
        return u == u'\t';
    // U+2029 would make insertText start a block that m_blockPending knows nothing about. U+2028
    // is let through, since \line uses it for a break inside a paragraph.
    return u != 0x7F && u != 0x2029 && u != 0xFDD0 && u != 0xFDD1 && u != 0xFFFC && u != 0xFFFE && u != 0xFFFF;
}

int clampTwips(int v)
{
    return std::clamp(v, -kMaxTwips, kMaxTwips);
}

// Holds the state of one pass over one document. run expects it fresh, so a Reader is used once.
class Reader
{
public:
    explicit Reader(QTextDocument& document) : m_doc(document), m_cursor(&document) {}

    void run(QStringView s);

private:
    Group& state() { return m_stack.back(); }
    void pushGroup();
    void popGroup();
    void controlWord(std::string_view word, bool hasParam, int param);
    void textCharacter(QChar c);
    bool destinationWord(std::string_view word);
    void textWord(std::string_view word, bool hasParam, int param);
    void emitChar(char16_t c);
    void emitText(const QString& text);
    void addByte(quint8 byte);
    void flushBytes();
    void flushRun();
    void endParagraph();
    void applyBlockFormat();
    void commitFont();
    int currentCodePage() const;
    const FontEntry* fontOf(int id) const;
    QTextCharFormat charFormat(const CharState& ch) const;
    int listStyleOf(const ParaState& para) const;

    QTextDocument& m_doc;
    QTextCursor m_cursor;
    std::vector<Group> m_stack;
    int m_hiddenDepth = 0; // groups opened beyond kMaxDepth
    int m_unicodeSkip = 0;

    int m_defaultFont = 0;
    int m_documentCodePage = 1252;
    QHash<int, FontEntry> m_fonts;
    bool m_fontOpen = false;
    int m_fontId = 0;
    FontEntry m_font;
    std::vector<QColor> m_colours; // invalid: the automatic colour
    int m_red = 0, m_green = 0, m_blue = 0;
    // Tells a black entry, with its three zeros written out, from an empty one.
    bool m_colourSet = false;
    std::vector<ListDef> m_lists;
    std::vector<ListOverride> m_overrides;
    mutable QHash<int, int> m_listOfOverride; // \ls number -> index in m_lists, -1 for none
    mutable bool m_listsChanged = true;

    // Bytes of one code page not decoded yet. A double-byte character comes as two \' escapes,
    // such as \'82\'a0 in Shift_JIS, so they must be decoded together.
    QByteArray m_bytes;
    int m_bytesCodePage = 1252;
    QString m_run;
    CharState m_runState;
    bool m_blockPending = false; // a \par ended the last block; the next text opens one
    // Belongs to the document; the next paragraph joins it only if its block comes right after
    // m_lastListBlock.
    QTextList* m_lastList = nullptr;
    int m_lastListBlock = -1;
};

// Handles one token per turn; each case ends in continue, so leaving the switch by break ends the
// loop. The base group is pushed first, as the document's own opening brace pushes none.
void Reader::run(QStringView s)
{
    m_stack.reserve(64);
    m_stack.push_back(Group{});
    bool opened = false;
    RtfTokenizer tokens(s);
    while (!tokens.atEnd()) {
        const RtfToken t = tokens.next();
        switch (t.type) {
        case RtfToken::Open:
            // Pending bytes belong to the font and destination before the brace, so they are
            // decoded before the stack moves.
            flushBytes();
            if (!opened)
                opened = true; // the document's own group uses the base state
            else
                pushGroup();
            continue;
        case RtfToken::Close:
            flushBytes();
            if (m_hiddenDepth == 0 && m_stack.size() == 1)
                break; // the end of the document; what follows is not part of it
            popGroup();
            continue;
        case RtfToken::Word: {
            // Words longer than any real one are read as an unknown word.
            char buffer[32];
            const qsizetype length = std::min<qsizetype>(t.word.size(), sizeof buffer);
            for (qsizetype k = 0; k < length; ++k)
                buffer[k] = static_cast<char>(t.word[k].unicode());
            controlWord(std::string_view(buffer, static_cast<size_t>(length)), t.hasParam, static_cast<int>(t.param));
            continue;
        }
        case RtfToken::Binary:
            continue; // skipped whatever the group
        case RtfToken::Hex:
            if (m_unicodeSkip > 0)
                --m_unicodeSkip;
            else
                addByte(static_cast<quint8>(t.byte));
            continue;
        case RtfToken::Symbol: {
            const char16_t d = t.word.isEmpty() ? 0 : t.word[0].unicode();
            switch (d) {
            case u'*':
                if (m_hiddenDepth == 0)
                    state().starPending = true;
                break;
            case u'\\':
            case u'{':
            case u'}':
                if (m_unicodeSkip > 0)
                    --m_unicodeSkip;
                else
                    emitChar(d);
                break;
            case u'~': emitChar(0x00A0); break;
            case u'_': emitChar(0x2011); break;
            case u'\r':
            case u'\n':
                flushBytes();
                if (m_hiddenDepth == 0 && state().dest == Dest::Text)
                    endParagraph();
                break;
            default: break; // \- optional hyphen, \| and \: index marks, a malformed \'
            }
            continue;
        }
        case RtfToken::Text:
            for (qsizetype i = t.begin; i < t.end; ++i)
                textCharacter(s[i]);
            continue;
        }
        break;
    }
    flushBytes();
    if (m_fontOpen)
        commitFont();
    flushRun();
    if (!m_blockPending) {
        // The last paragraph ended without \par, or there was no text at all: it still takes
        // the formatting in force, which an empty document's first typing uses.
        applyBlockFormat();
    }
}

void Reader::pushGroup()
{
    m_unicodeSkip = 0;
    if (m_hiddenDepth > 0 || static_cast<int>(m_stack.size()) >= kMaxDepth) {
        // Too deep: the brace is only counted, so that popGroup can match its closing one without
        // touching the stack.
        ++m_hiddenDepth;
        return;
    }
    Group child = state();
    child.starPending = false;
    child.pnRoot = false;
    m_stack.push_back(child);
}

void Reader::popGroup()
{
    m_unicodeSkip = 0;
    if (m_hiddenDepth > 0) {
        --m_hiddenDepth;
        return;
    }
    if (m_stack.size() <= 1)
        return;
    const Group closed = m_stack.back();
    m_stack.pop_back();
    // Entries often sit in groups of their own. Closing one leaves the font open, because the
    // parent is still the font table; leaving the table commits it.
    if (closed.dest == Dest::FontTable && state().dest != Dest::FontTable && m_fontOpen)
        commitFont();
    // The \pn group describes the paragraph around it, so this one value outlives the group, while
    // its other state is dropped.
    if (closed.pnRoot && state().dest == Dest::Text)
        state().para.pnStyle = closed.para.pnStyle;
}

// Returns true when the word was dealt with as a destination, which also keeps controlWord from
// hiding a known one written with \*, such as {\*\pn.
bool Reader::destinationWord(std::string_view word)
{
    Group& g = state();
    if (word == "fonttbl") {
        g.dest = Dest::FontTable;
    } else if (word == "colortbl") {
        g.dest = Dest::ColorTable;
        m_colourSet = false;
        m_red = m_green = m_blue = 0;
    } else if (word == "listtable") {
        g.dest = Dest::ListTable;
    } else if (word == "listoverridetable") {
        g.dest = Dest::ListOverrideTable;
    } else if (word == "pn") {
        if (g.dest != Dest::Text) {
            g.dest = Dest::Skip;
        } else {
            g.dest = Dest::Pn;
            g.pnRoot = true;
            // Holds until a word such as \pnucltr or \pnlvlblt says otherwise.
            g.para.pnStyle = QTextListFormat::ListDecimal;
        }
    } else if (std::find(kHiddenDestinations.begin(), kHiddenDestinations.end(), word)
               != kHiddenDestinations.end()) {
        g.dest = Dest::Skip;
    } else if (word == "fldrslt" || word == "field" || word == "ud" || word == "upr") {
        // Containers whose text shows: nothing to change.
    } else {
        return false;
    }
    return true;
}

void Reader::textCharacter(QChar ch)
{
    const char16_t c = ch.unicode();
    if (c == u'\r' || c == u'\n')
        return;
    if (m_unicodeSkip > 0) {
        --m_unicodeSkip;
        return;
    }
    if (c < 0x20 && c != u'\t')
        return;
    if (c >= 0x80) {
        // The text came from code page 1252 bytes; a font of another set gives them its meaning.
        const auto byte = Cp1252::encode(QStringView(&ch, 1));
        // With a Cyrillic font (1251), byte C0 arrives as U+00C0; encoding gives C0 back, and
        // flushBytes later makes it U+0410. Characters 1252 cannot encode are taken as they are.
        if (byte && currentCodePage() != 1252) {
            addByte(static_cast<quint8>(byte->at(0)));
            return;
        }
    }
    emitChar(c);
}

void Reader::controlWord(std::string_view word, bool hasParam, int param)
{
    if (word == "bin") {
        // The binary data that follows is skipped whatever the group.
        flushBytes();
        return;
    }
    // A whole control word counts as one fallback character and must have no effect.
    if (m_unicodeSkip > 0) {
        --m_unicodeSkip;
        return;
    }
    Group& g = state();
    if (m_hiddenDepth > 0 || g.dest == Dest::Skip)
        return;
    // A formatting word must not change the font under bytes already gathered. The words left out
    // here flush where they are handled.
    if (word != "u" && word != "tab" && word != "line")
        flushBytes();
    const bool starred = g.starPending;
    g.starPending = false;
    if (destinationWord(word))
        return;
    if (starred) {
        g.dest = Dest::Skip; // an optional destination this reader does not know
        return;
    }

    // Characters, in every destination that takes text.
    if (word == "u") {
        flushBytes();
        if (hasParam && param >= -32768 && param <= 65535)
            emitChar(static_cast<char16_t>(param < 0 ? param + 65536 : param));
        m_unicodeSkip = g.uc;
        return;
    }
    if (word == "uc") {
        g.uc = std::clamp(param, 0, kMaxUnicodeSkip);
        return;
    }
    static constexpr std::pair<std::string_view, char16_t> kSymbols[] = {
        {"tab", u'\t'},     {"line", 0x2028},     {"emdash", 0x2014},    {"endash", 0x2013},
        {"bullet", 0x2022}, {"lquote", 0x2018},   {"rquote", 0x2019},    {"ldblquote", 0x201C},
        {"rdblquote", 0x201D}, {"emspace", 0x2003}, {"enspace", 0x2002}, {"qmspace", 0x2005},
        {"zwj", 0x200D},    {"zwnj", 0x200C},     {"cell", u'\t'},       {"ltrmark", 0x200E},
        {"rtlmark", 0x200F}};
    for (const auto& [name, ch] : kSymbols) {
        if (word == name) {
            flushBytes();
            emitChar(ch);
            return;
        }
    }

    switch (g.dest) {
    case Dest::FontTable:
        // \f starts an entry, so one that was not closed by a semicolon is stored first.
        if (word == "f") {
            if (m_fontOpen)
                commitFont();
            m_fontOpen = true;
            m_fontId = param;
            m_font = FontEntry{};
        } else if (word == "fcharset") {
            m_font.charset = std::clamp(param, 0, 255);
        } else if (word == "cpg") {
            m_font.codePage = std::clamp(param, 0, 65535);
        } else {
            static constexpr std::pair<std::string_view, int> kClasses[] = {
                {"fnil", FontNil},       {"froman", FontRoman}, {"fswiss", FontSwiss},
                {"fmodern", FontModern}, {"fscript", FontScript}, {"fdecor", FontDecor},
                {"ftech", FontTech},     {"fbidi", FontBidi}};
            for (const auto& [name, value] : kClasses) {
                if (word == name)
                    m_font.fontClass = value;
            }
        }
        return;
    case Dest::ColorTable:
        if (word == "red" || word == "green" || word == "blue") {
            const int v = std::clamp(param, 0, 255);
            (word == "red" ? m_red : word == "green" ? m_green : m_blue) = v;
            m_colourSet = true;
        }
        return;
    case Dest::ListTable:
        m_listsChanged = true;
        if (word == "list") {
            if (m_lists.size() < kMaxTableEntries)
                m_lists.push_back(ListDef{});
        } else if (!m_lists.empty()) {
            ListDef& list = m_lists.back();
            if (word == "listid") {
                list.id = param;
            } else if (word == "listlevel") {
                if (list.levelFormats.size() < kMaxListLevels)
                    list.levelFormats.push_back(0);
            } else if ((word == "levelnfc" || word == "levelnfcn") && !list.levelFormats.empty()) {
                list.levelFormats.back() = param;
            }
        }
        return;
    case Dest::ListOverrideTable:
        m_listsChanged = true;
        if (word == "listoverride") {
            if (m_overrides.size() < kMaxTableEntries)
                m_overrides.push_back(ListOverride{});
        } else if (!m_overrides.empty()) {
            if (word == "listid")
                m_overrides.back().listId = param;
            else if (word == "ls")
                m_overrides.back().ls = param;
        }
        return;
    case Dest::Pn:
        if (word == "pnlvlblt")
            g.para.pnStyle = QTextListFormat::ListDisc;
        else if (word == "pnlvlcont")
            g.para.pnStyle = 0;
        else if (word == "pndec" || word == "pncard" || word == "pnord" || word == "pnordt"
                 || word == "pncardtext")
            g.para.pnStyle = QTextListFormat::ListDecimal;
        else if (word == "pnucltr")
            g.para.pnStyle = QTextListFormat::ListUpperAlpha;
        else if (word == "pnlcltr")
            g.para.pnStyle = QTextListFormat::ListLowerAlpha;
        else if (word == "pnucrm")
            g.para.pnStyle = QTextListFormat::ListUpperRoman;
        else if (word == "pnlcrm")
            g.para.pnStyle = QTextListFormat::ListLowerRoman;
        return;
    case Dest::Text: textWord(word, hasParam, param); return;
    case Dest::Skip: return;
    }
}

// Changes the formatting of the current group, which its closing brace undoes. Only the paragraph
// ends, \deff and the code page words reach beyond the group, and an unknown word has no effect.
void Reader::textWord(std::string_view word, bool hasParam, int param)
{
    Group& g = state();
    CharState& ch = g.ch;
    ParaState& para = g.para;
    const bool on = !hasParam || param != 0;
    if (word == "par" || word == "row" || word == "page" || word == "sect") {
        endParagraph();
    } else if (word == "plain") {
        ch = CharState{};
    } else if (word == "f") {
        ch.font = param;
    } else if (word == "fs") {
        if (hasParam && param > 0)
            ch.halfPoints = std::min(param, kMaxHalfPoints);
    } else if (word == "b") {
        ch.bold = on;
    } else if (word == "i") {
        ch.italic = on;
    } else if (word == "ul") {
        ch.underline = on;
    } else if (word == "ulnone") {
        ch.underline = false;
    } else if (word.size() > 2 && word.substr(0, 2) == "ul" && word != "ulc") {
        ch.underline = on; // dotted, double, word and the other underline kinds
    } else if (word == "strike" || word == "striked") {
        ch.strike = on;
    } else if (word == "cf") {
        ch.colour = param;
    } else if (word == "highlight" || word == "cb" || word == "chcbpat") {
        ch.background = param;
    } else if (word == "pard") {
        para = ParaState{};
    } else if (word == "ql") {
        para.align = Qt::AlignLeft;
    } else if (word == "qc") {
        para.align = Qt::AlignHCenter;
    } else if (word == "qr") {
        para.align = Qt::AlignRight;
    } else if (word == "qj") {
        para.align = Qt::AlignJustify;
    } else if (word == "li" || word == "lin") {
        para.li = clampTwips(param);
    } else if (word == "ri" || word == "rin") {
        para.ri = clampTwips(param);
    } else if (word == "fi") {
        para.fi = clampTwips(param);
    } else if (word == "sb") {
        para.sb = std::clamp(param, 0, kMaxTwips);
    } else if (word == "sa") {
        para.sa = std::clamp(param, 0, kMaxTwips);
    } else if (word == "ls") {
        para.ls = param;
    } else if (word == "ilvl") {
        para.ilvl = std::clamp(param, 0, kMaxListLevels - 1);
    } else if (word == "deff") {
        m_defaultFont = param;
    } else if (word == "ansicpg") {
        m_documentCodePage = param > 0 && param < 65536 ? param : 1252;
    } else if (word == "mac") {
        m_documentCodePage = 10000;
    } else if (word == "pc") {
        m_documentCodePage = 437;
    } else if (word == "pca") {
        m_documentCodePage = 850;
    }
}

// Stores m_font under m_fontId; a repeated number replaces the earlier entry, even when the table
// is full.
void Reader::commitFont()
{
    m_fontOpen = false;
    QString name = m_font.name.trimmed();
    if (name.endsWith(u';'))
        name.chop(1);
    m_font.name = name.trimmed();
    if (m_fonts.size() < kMaxTableEntries || m_fonts.contains(m_fontId))
        m_fonts.insert(m_fontId, m_font);
}

// Falls back from an unknown number to the default font, and to null when the table lacks that
// too. The pointer is into m_fonts, so it must not be kept across commitFont.
const FontEntry* Reader::fontOf(int id) const
{
    auto it = m_fonts.constFind(id < 0 ? m_defaultFont : id);
    if (it == m_fonts.constEnd())
        it = m_fonts.constFind(m_defaultFont);
    return it == m_fonts.constEnd() ? nullptr : &it.value();
}

// \cpg decides first, then the character set; sets 0 and 1 say nothing definite and follow
// \ansicpg, so a set 0 font in a 1251 document reads as 1251.
int Reader::currentCodePage() const
{
    const Group& g = m_stack.back();
    if (g.dest == Dest::FontTable) {
        if (m_font.codePage > 0)
            return m_font.codePage;
        return m_font.charset == kAnsiCharset || m_font.charset == 1 ? m_documentCodePage
                                                                       : codePageOfCharset(m_font.charset);
    }
    const FontEntry* font = fontOf(g.ch.font);
    if (!font)
        return m_documentCodePage;
    if (font->codePage > 0)
        return font->codePage;
    if (font->charset == kAnsiCharset || font->charset == 1)
        return m_documentCodePage;
    return codePageOfCharset(font->charset);
}

void Reader::addByte(quint8 byte)
{
    const int codePage = currentCodePage();
    if (!m_bytes.isEmpty() && codePage != m_bytesCodePage)
        flushBytes();
    m_bytesCodePage = codePage;
    m_bytes.append(static_cast<char>(byte));
}

void Reader::flushBytes()
{
    if (m_bytes.isEmpty())
        return;
    const QString text = decode(m_bytesCodePage, m_bytes);
    m_bytes.clear();
    emitText(text);
}

void Reader::emitChar(char16_t c)
{
    flushBytes();
    emitText(QString(QChar(c)));
}

// The one place where decoded text reaches its destination: a font name, a colour separator or the
// document's run.
void Reader::emitText(const QString& text)
{
    Group& g = state();
    if (m_hiddenDepth > 0)
        return;
    switch (g.dest) {
    case Dest::FontTable:
        if (!m_fontOpen)
            return;
        for (QChar c : text) {
            if (c == u';')
                commitFont();
            else if (m_fontOpen && m_font.name.size() < 256 && c != u'\t' && isDocumentCharacter(c))
                m_font.name += c;
        }
        return;
    case Dest::ColorTable:
        for (QChar c : text) {
            // Each semicolon closes an entry: {\colortbl;\red255\green0\blue0;} gives an invalid
            // colour at 0 and red at 1.
            if (c == u';' && m_colours.size() < kMaxTableEntries) {
                m_colours.push_back(m_colourSet ? QColor(m_red, m_green, m_blue) : QColor());
                m_colourSet = false;
                m_red = m_green = m_blue = 0;
            }
        }
        return;
    case Dest::Text:
        // The block opens only when text arrives, so a \par at the very end leaves no empty
        // paragraph behind it.
        if (m_blockPending) {
            flushRun();
            m_cursor.insertBlock(QTextBlockFormat(), charFormat(g.ch));
            m_blockPending = false;
        }
        // m_run still has its old format in m_runState; it must go in before that is overwritten.
        if (!m_run.isEmpty() && !(m_runState == g.ch))
            flushRun();
        m_runState = g.ch;
        for (QChar c : text) {
            if (isDocumentCharacter(c))
                m_run += c;
        }
        return;
    default: return;
    }
}

void Reader::flushRun()
{
    if (m_run.isEmpty())
        return;
    m_cursor.insertText(m_run, charFormat(m_runState));
    m_run.clear();
}

// Formats the block at its end, because RTF applies the paragraph formatting in force at \par to
// the whole paragraph. In a\par\par b the second \par finds a block pending and inserts an empty
// one, giving three paragraphs.
void Reader::endParagraph()
{
    flushBytes();
    flushRun();
    if (m_blockPending)
        m_cursor.insertBlock(QTextBlockFormat(), charFormat(state().ch));
    applyBlockFormat();
    m_blockPending = true;
}

// Gives a QTextListFormat style, or 0 for no list. For \ls2 it takes the override numbered 2, the
// list with that override's id, and the format of level \ilvl; a missing link gives a bullet.
int Reader::listStyleOf(const ParaState& para) const
{
    if (para.ls <= 0)
        return para.pnStyle;
    if (m_listsChanged) {
        // Paragraphs name their list by override number; resolved once, not per paragraph.
        m_listOfOverride.clear();
        QHash<int, int> listById;
        for (size_t i = 0; i < m_lists.size(); ++i)
            listById.insert(m_lists[i].id, static_cast<int>(i));
        for (const ListOverride& o : m_overrides) {
            // The first override of a number wins, while of several lists with the same id the
            // last one does.
            if (!m_listOfOverride.contains(o.ls))
                m_listOfOverride.insert(o.ls, listById.value(o.listId, -1));
        }
        m_listsChanged = false;
    }
    const int index = m_listOfOverride.value(para.ls, -1);
    if (index < 0)
        return QTextListFormat::ListDisc;
    const std::vector<int>& levels = m_lists[static_cast<size_t>(index)].levelFormats;
    const auto level = static_cast<size_t>(para.ilvl);
    return level < levels.size() ? styleOfLevelFormat(levels[level]) : QTextListFormat::ListDisc;
}

void Reader::applyBlockFormat()
{
    const Group& g = state();
    const ParaState& para = g.para;
    const int style = listStyleOf(para);
    QTextBlockFormat format;
    format.setAlignment(para.align);
    format.setRightMargin(para.ri / kTwipsPerPixel);
    format.setTopMargin(para.sb / kTwipsPerPixel);
    format.setBottomMargin(para.sa / kTwipsPerPixel);
    if (style != 0) {
        // Qt adds its own indent for the list: \li720 gives (720 - 600) / 15 = 8 pixels, and the
        // 40 of a first level make up the 48 wanted. Below 600 the margin stops at 0, so the exact
        // value goes into LeftIndentProperty.
        format.setLeftMargin(std::max(0, para.li - kListIndentTwips) / kTwipsPerPixel);
        format.setProperty(LeftIndentProperty, para.li);
        format.setProperty(FirstIndentProperty, para.fi);
    } else {
        format.setLeftMargin(para.li / kTwipsPerPixel);
        format.setTextIndent(para.fi / kTwipsPerPixel);
    }
    // A block's list is part of its format, so the format has to be set before the block joins a
    // list.
    m_cursor.setBlockFormat(format);
    m_cursor.setBlockCharFormat(charFormat(g.ch));
    const int blockNumber = m_cursor.blockNumber();
    if (style != 0) {
        const int indent = para.ilvl + 1;
        // Joining the last list keeps the numbering going; a paragraph outside it in between,
        // another style or another level starts a new list at its first number.
        if (m_lastList && m_lastListBlock == blockNumber - 1 && m_lastList->format().style() == style
            && m_lastList->format().indent() == indent) {
            m_lastList->add(m_cursor.block());
        } else {
            QTextListFormat listFormat;
            listFormat.setStyle(static_cast<QTextListFormat::Style>(style));
            listFormat.setIndent(indent);
            m_lastList = m_cursor.createList(listFormat);
        }
        m_lastListBlock = blockNumber;
    } else if (QTextList* list = m_cursor.block().textList()) {
        list->remove(m_cursor.block());
    }
}

QTextCharFormat Reader::charFormat(const CharState& ch) const
{
    QTextCharFormat format;
    if (const FontEntry* font = fontOf(ch.font)) {
        if (!font->name.isEmpty())
            format.setFontFamilies(QStringList{font->name});
        format.setProperty(CharsetProperty, font->charset);
        format.setProperty(FontClassProperty, font->fontClass);
        // Helps Qt choose a substitute when the named font is not installed; fontClass is the
        // index, so the order of kHints follows FontClass.
        static constexpr QFont::StyleHint kHints[] = {QFont::AnyStyle, QFont::Serif,      QFont::SansSerif,
                                                      QFont::TypeWriter, QFont::Cursive, QFont::Decorative,
                                                      QFont::AnyStyle, QFont::AnyStyle};
        format.setFontStyleHint(kHints[std::clamp(font->fontClass, 0, 7)]);
    }
    format.setFontPointSize(ch.halfPoints / 2.0);
    format.setFontWeight(ch.bold ? QFont::Bold : QFont::Normal);
    format.setFontItalic(ch.italic);
    format.setFontUnderline(ch.underline);
    format.setFontStrikeOut(ch.strike);
    // Index 0 is left to the automatic colour, as are numbers outside the table and empty entries.
    if (ch.colour > 0 && static_cast<size_t>(ch.colour) < m_colours.size() && m_colours[ch.colour].isValid())
        format.setForeground(QBrush(m_colours[ch.colour]));
    if (ch.background > 0 && static_cast<size_t>(ch.background) < m_colours.size()
        && m_colours[ch.background].isValid())
        format.setBackground(QBrush(m_colours[ch.background]));
    return format;
}

} // namespace

namespace RtfReader {

// Replaces the whole document, or leaves it untouched and returns false when the text is not RTF.
bool read(QStringView rtf, QTextDocument& document)
{
    if (!RtfTokenizer::isRtf(rtf))
        return false;
    // Building the document is not an edit the user could undo; recording it would only cost.
    const bool undo = document.isUndoRedoEnabled();
    document.setUndoRedoEnabled(false);
    document.clear();
    {
        Reader reader(document);
        reader.run(rtf);
    }
    // The caller's setting comes back only after the reader and its cursor are gone.
    document.setUndoRedoEnabled(undo);
    return true;
}

bool readBytes(QByteArrayView bytes, QTextDocument& document)
{
    // Each byte becomes one character of code page 1252, which the reader turns back into the
    // byte when a font of another character set needs it.
    return read(Cp1252::decode(bytes), document);
}

} // namespace RtfReader
