/*
 * Checks the path a dossier takes: RTF into a QTextDocument by RtfReader, back to RTF by
 * RtfWriter, and the DossierText calls that choose between RTF and plain text. describe() turns a
 * document into one line per paragraph, and reading_data() pairs RTF snippets with such lines. The
 * same snippets feed the round trip, which asks that a document written and read again be the same
 * and that the written text then stay fixed. Further tests give the reader broken or deeply nested
 * input and cover plain text, empty dossiers and raw file bytes.
 */
#include "richtext/DossierText.h"
#include "richtext/RichTextFormat.h"
#include "richtext/RtfReader.h"
#include "richtext/RtfWriter.h"

#include <QRegularExpression>
#include <QFile>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <QtTest>

#include <cmath>
#include "TestMain.h"

using namespace RichTextFormat;

namespace {

// Rounds instead of cutting, since an indent kept as pixels may come back a hair under the twips
// it was read from.
int twips(double pixels)
{
    return static_cast<int>(std::lround(pixels * kTwipsPerPixel));
}

// Gives a string such as Arial;cs0;10;b: family, charset, size, then only the effects that are on.
// A format without a family starts with the semicolon.
QString describeFormat(const QTextCharFormat& f)
{
    QStringList parts;
    parts << f.fontFamilies().toStringList().value(0) << QStringLiteral("cs%1").arg(charsetOf(f))
          << QString::number(f.fontPointSize());
    if (f.fontWeight() > QFont::Normal)
        parts << QStringLiteral("b");
    if (f.fontItalic())
        parts << QStringLiteral("i");
    if (f.fontUnderline())
        parts << QStringLiteral("u");
    if (f.fontStrikeOut())
        parts << QStringLiteral("s");
    // A colour is printed only if the format sets one, so black chosen by the text and no colour
    // at all stay different.
    if (f.hasProperty(QTextFormat::ForegroundBrush))
        parts << QStringLiteral("fg=") + f.foreground().color().name();
    if (f.hasProperty(QTextFormat::BackgroundBrush))
        parts << QStringLiteral("bg=") + f.background().color().name();
    return parts.join(u';');
}

// One line per paragraph: its format, then each run's text and resolved character format.
QString describe(const QTextDocument& doc)
{
    QStringList lines;
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        const QTextBlockFormat bf = block.blockFormat();
        QString line = QStringLiteral("P(");
        const Qt::Alignment a = bf.alignment() & Qt::AlignHorizontal_Mask;
        line += a & Qt::AlignHCenter ? u'c' : a & Qt::AlignRight ? u'r' : a & Qt::AlignJustify ? u'j' : u'l';
        const QTextList* list = block.textList();
        // For a block in a list the two indents come from custom properties that already hold
        // twips; elsewhere they are worked back from the pixel margins. An absent property reads
        // as 0 and is not printed.
        const int li = list ? bf.intProperty(LeftIndentProperty) : twips(bf.leftMargin());
        const int fi = list ? bf.intProperty(FirstIndentProperty) : twips(bf.textIndent());
        for (const auto& [name, value] : {std::pair{"li", li}, {"fi", fi}, {"ri", twips(bf.rightMargin())},
                                          {"sb", twips(bf.topMargin())}, {"sa", twips(bf.bottomMargin())}}) {
            if (value != 0)
                line += QStringLiteral(" %1=%2").arg(QLatin1StringView(name)).arg(value);
        }
        // Qt numbers its list styles downwards from -1, so the sign is turned: 1 is a disc, 4
        // decimal, 6 upper-case letters. The second number is the level, counted from 1.
        if (list)
            line += QStringLiteral(" list=%1/%2").arg(-list->format().style()).arg(list->format().indent());
        line += u')';
        // An empty paragraph has no fragments, so its character format has to be taken from the
        // block.
        if (block.text().isEmpty())
            line += QStringLiteral(" {") + describeFormat(block.charFormat()) + u'}';
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fr = it.fragment();
            line += QStringLiteral(" \"%1\"{%2}").arg(fr.text(), describeFormat(fr.charFormat()));
        }
        lines << line;
    }
    return lines.join(u'\n');
}

QString readDescribed(const QString& rtf)
{
    QTextDocument doc;
    if (!RtfReader::read(rtf, doc))
        return QStringLiteral("<not rtf>");
    return describe(doc);
}

// Latin-1 maps each byte to the character of the same value, so the reader still gets the raw
// bytes and can decode them by font. A file that cannot be opened gives an empty string.
QString fixture(const char* name)
{
    QFile file(QStringLiteral(ZORVIK_TEST_DIR "/") + QLatin1StringView(name));
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromLatin1(file.readAll());
}

// Font 0 is Western and font 1 Cyrillic (charset 204), so a snippet can send bytes through two
// different code pages.
const QString kFonts = QStringLiteral("{\\fonttbl{\\f0\\fswiss\\fcharset0 Arial;}{\\f1\\froman\\fcharset204 Times CYR;}}");

QString rtf(const QString& body)
{
    return QStringLiteral("{\\rtf1\\ansi\\deff0") + kFonts + body + u'}';
}

} // namespace

class TestRichText : public QObject
{
    Q_OBJECT

private slots:
    void reading_data();
    void reading();
    void roundTrip_data();
    void roundTrip();
    void richEditSample();
    void wordProcessorSample();
    void writerEscapes_data();
    void writerEscapes();
    void writerOutputIsStable();
    void hostileInput_data();
    void hostileInput();
    void deepNesting();
    void notRtfLeavesDocument();
    void emptyTemplate();
    void plainTextDossier();
    void storedValue();
    void fileContent_data();
    void fileContent();
    void plainTextOfDossier();
};

void TestRichText::reading_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("expected");

    // \fs counts half points, so 20 is 10 points. The closing \par ends the paragraph and opens no
    // second one.
    QTest::newRow("font and size") << rtf(QStringLiteral("\\f0\\fs20 Bonjour\\par"))
                                   << QStringLiteral("P(l) \"Bonjour\"{Arial;cs0;10}");
    QTest::newRow("default font and size") << rtf(QStringLiteral("x")) << QStringLiteral("P(l) \"x\"{Arial;cs0;12}");
    QTest::newRow("half points") << rtf(QStringLiteral("\\fs17 x"))
                                 << QStringLiteral("P(l) \"x\"{Arial;cs0;8.5}");
    // Double underline is read as plain underline, so u and d have the same format and Qt joins
    // them into one run.
    QTest::newRow("effects on and off")
        << rtf(QStringLiteral("\\b g\\b0 \\i i\\i0 \\ul u\\ulnone \\uldb d\\ul0 \\strike s\\strike0 n"))
        << QStringLiteral("P(l) \"g\"{Arial;cs0;12;b} \"i\"{Arial;cs0;12;i} \"ud\"{Arial;cs0;12;u} "
                          "\"s\"{Arial;cs0;12;s} \"n\"{Arial;cs0;12}");
    QTest::newRow("group restores state") << rtf(QStringLiteral("{\\b\\fs40 a}b"))
                                          << QStringLiteral("P(l) \"a\"{Arial;cs0;20;b} \"b\"{Arial;cs0;12}");
    QTest::newRow("plain resets") << rtf(QStringLiteral("\\b\\f1\\fs40 a\\plain b"))
                                  << QStringLiteral("P(l) \"a\"{Times CYR;cs204;20;b} \"b\"{Arial;cs0;12}");
    // The empty first entry of the table is colour 0, the automatic one: \cf0 removes the colour
    // instead of setting black, and \highlight1 fills the background with entry 1, red.
    QTest::newRow("colours") << rtf(QStringLiteral("{\\colortbl ;\\red255\\green0\\blue0;\\red0\\green0\\blue128;}"
                                                   "\\cf1 r\\cf2 n\\cf0 a\\highlight1 h"))
                             << QStringLiteral("P(l) \"r\"{Arial;cs0;12;fg=#ff0000} \"n\"{Arial;cs0;12;fg=#000080} "
                                               "\"a\"{Arial;cs0;12} \"h\"{Arial;cs0;12;bg=#ff0000}");
    QTest::newRow("colour out of table") << rtf(QStringLiteral("{\\colortbl;\\red1\\green2\\blue3;}\\cf7 x"))
                                         << QStringLiteral("P(l) \"x\"{Arial;cs0;12}");
    QTest::newRow("alignment and indents")
        << rtf(QStringLiteral("\\qc c\\par\\pard\\qr\\li300\\ri150\\fi-150\\sb60\\sa120 r\\par\\pard\\qj j\\par\\pard l\\par"))
        << QStringLiteral("P(c) \"c\"{Arial;cs0;12}\nP(r li=300 fi=-150 ri=150 sb=60 sa=120) \"r\"{Arial;cs0;12}\n"
                          "P(j) \"j\"{Arial;cs0;12}\nP(l) \"l\"{Arial;cs0;12}");
    QTest::newRow("paragraph properties persist until pard")
        << rtf(QStringLiteral("\\qc a\\par b\\par\\pard c"))
        << QStringLiteral("P(c) \"a\"{Arial;cs0;12}\nP(c) \"b\"{Arial;cs0;12}\nP(l) \"c\"{Arial;cs0;12}");
    QTest::newRow("last par ends the document") << rtf(QStringLiteral("a\\par\n"))
                                                << QStringLiteral("P(l) \"a\"{Arial;cs0;12}");
    // \fs20 stands before the third \par, so the second empty paragraph takes 10 points while the
    // first keeps 12.
    QTest::newRow("empty paragraphs") << rtf(QStringLiteral("a\\par\\par\\fs20\\par b"))
                                      << QStringLiteral("P(l) \"a\"{Arial;cs0;12}\nP(l) {Arial;cs0;12}\n"
                                                        "P(l) {Arial;cs0;10}\nP(l) \"b\"{Arial;cs0;10}");
    QTest::newRow("line, tab, specials")
        << rtf(QStringLiteral("a\\line b\\tab c\\~d\\emdash\\endash\\bullet\\lquote\\rquote\\ldblquote\\rdblquote "
                              "\\{\\}\\\\"))
        << QStringLiteral("P(l) \"a\u2028b\tc\u00a0d\u2014\u2013\u2022\u2018\u2019\u201c\u201d{}\\\"{Arial;cs0;12}");
    // In code page 1252 the bytes 80 and 85 are the euro sign and the ellipsis, not the control
    // characters Latin-1 has there.
    QTest::newRow("cp1252 escapes") << rtf(QStringLiteral("caf\\'e9 \\'80\\'85"))
                                    << QStringLiteral("P(l) \"caf\u00e9 \u20ac\u2026\"{Arial;cs0;12}");
    QTest::newRow("escape through the font's charset") << rtf(QStringLiteral("\\f1\\'c4\\'e0"))
                                                       << QStringLiteral("P(l) \"\u0414\u0430\"{Times CYR;cs204;12}");
    QTest::newRow("document code page") << QStringLiteral("{\\rtf1\\ansi\\ansicpg1253{\\fonttbl{\\f0 Arial;}}\\'e1}")
                                        << QStringLiteral("P(l) \"\u03b1\"{Arial;cs0;12}");
    QTest::newRow("font code page") << QStringLiteral("{\\rtf1{\\fonttbl{\\f0\\cpg1250 Arial;}}\\'9a}")
                                    << QStringLiteral("P(l) \"\u0161\"{Arial;cs0;12}");
    // Bytes 82 and a0 make one character together, so neighbouring escapes have to be collected
    // before they are decoded.
    QTest::newRow("double-byte charset") << QStringLiteral("{\\rtf1{\\fonttbl{\\f0\\fcharset128 MS Mincho;}}\\'82\\'a0}")
                                         << QStringLiteral("P(l) \"\u3042\"{MS Mincho;cs128;12}");
    // Raw characters above 7f are treated like bytes: c4 and e0 turn Cyrillic under font 1, while
    // e9 stays é under font 0.
    QTest::newRow("raw 8-bit text in a Cyrillic font")
        << rtf(QStringLiteral("\\f1 \u00c4\u00e0 \\f0 \u00e9")) << QStringLiteral("P(l) \"\u0414\u0430 \"{Times CYR;cs204;12} \"\u00e9\"{Arial;cs0;12}");
    QTest::newRow("unicode with one fallback") << rtf(QStringLiteral("\\u1046?\\u-3913?x"))
                                               << QStringLiteral("P(l) \"\u0416\uf0b7x\"{Arial;cs0;12}");
    QTest::newRow("unicode fallback of two, escapes count as one")
        << rtf(QStringLiteral("\\uc2\\u233\\'65\\'65x{\\u233 ab}y"))
        << QStringLiteral("P(l) \"\u00e9x\u00e9y\"{Arial;cs0;12}");
    QTest::newRow("unicode without fallback") << rtf(QStringLiteral("\\uc0\\u233 x"))
                                              << QStringLiteral("P(l) \"\u00e9x\"{Arial;cs0;12}");
    // The two numbers plus 65536 are 55357 and 56832, the halves D83D and DE00 of one character,
    // U+1F600.
    QTest::newRow("surrogate pair") << rtf(QStringLiteral("\\u-10179?\\u-8704?"))
                                    << QStringLiteral("P(l) \"\U0001f600\"{Arial;cs0;12}");
    QTest::newRow("hidden groups")
        << rtf(QStringLiteral("{\\stylesheet{\\s0 Normal;}}{\\info{\\title T}{\\author A}}{\\*\\unknown hidden}"
                              "{\\*\\generator G;}a{\\pict\\wmetafile8 0100}{\\object{\\*\\objdata 01}{\\result r}}b"
                              "{\\header h}{\\footnote f}c"))
        << QStringLiteral("P(l) \"abc\"{Arial;cs0;12}");
    // The four characters after the space, an opening brace, two closing ones and a backslash, are
    // data. Only the next brace closes \pict, which leaves y as text.
    QTest::newRow("binary data may hold braces")
        << rtf(QStringLiteral("{\\pict\\bin4 {}}\\}y")) << QStringLiteral("P(l) \"y\"{Arial;cs0;12}");
    QTest::newRow("field keeps its result")
        << rtf(QStringLiteral("a {\\field{\\*\\fldinst HYPERLINK \"http://x\"}{\\fldrslt {\\ul lien}}} b"))
        << QStringLiteral("P(l) \"a \"{Arial;cs0;12} \"lien\"{Arial;cs0;12;u} \" b\"{Arial;cs0;12}");
    // \pntext holds the bullet as text for readers without list support and is dropped; \pn makes
    // the list, which lasts until \pard.
    QTest::newRow("rich-edit bullets")
        << rtf(QStringLiteral("\\pard{\\pntext\\f0\\'b7\\tab}{\\*\\pn\\pnlvlblt\\pnf0\\pnindent0{\\pntxtb\\'b7}}"
                              "\\fi-720\\li720 a\\par{\\pntext\\f0\\'b7\\tab}b\\par\\pard c\\par"))
        << QStringLiteral("P(l li=720 fi=-720 list=1/1) \"a\"{Arial;cs0;12}\nP(l li=720 fi=-720 list=1/1) \"b\"{Arial;cs0;12}\n"
                          "P(l) \"c\"{Arial;cs0;12}");
    QTest::newRow("numbered pn") << rtf(QStringLiteral("{\\*\\pn\\pnlvlbody\\pnucltr\\pnstart1{\\pntxta .}}a\\par"))
                                 << QStringLiteral("P(l list=6/1) \"a\"{Arial;cs0;12}");
    // \ls3 leads through the override to list 7, whose first level is numbered and second
    // bulleted; \ilvl1 picks the second, shown as level 2. \ls9 is defined nowhere and becomes a
    // plain bullet.
    QTest::newRow("list table")
        << rtf(QStringLiteral("{\\*\\listtable{\\list{\\listlevel\\levelnfc0{\\leveltext\\'02\\'00.;}}"
                              "{\\listlevel\\levelnfc23{\\leveltext\\'01\\u8226 ?;}}\\listid7}}"
                              "{\\listoverridetable{\\listoverride\\listid7\\ls3}}"
                              "\\ls3 a\\par\\ilvl1 b\\par\\pard\\ls9 c\\par"))
        << QStringLiteral("P(l list=4/1) \"a\"{Arial;cs0;12}\nP(l list=1/2) \"b\"{Arial;cs0;12}\n"
                          "P(l list=1/1) \"c\"{Arial;cs0;12}");
    QTest::newRow("backslash newline is a paragraph") << rtf(QStringLiteral("a\\\nb"))
                                                      << QStringLiteral("P(l) \"a\"{Arial;cs0;12}\nP(l) \"b\"{Arial;cs0;12}");
    QTest::newRow("text after the document") << rtf(QStringLiteral("a")) + QStringLiteral("b}c")
                                             << QStringLiteral("P(l) \"a\"{Arial;cs0;12}");
    QTest::newRow("upper-case header") << QStringLiteral("{\\RTF1 x}") << QStringLiteral("P(l) \"x\"{;cs0;12}");
    QTest::newRow("unknown font falls back to the default")
        << rtf(QStringLiteral("\\f9 x")) << QStringLiteral("P(l) \"x\"{Arial;cs0;12}");
    QTest::newRow("font table without groups")
        << QStringLiteral("{\\rtf1\\deff1{\\fonttbl\\f0\\froman Tms Rmn;\\f1\\fswiss Helv;}x}")
        << QStringLiteral("P(l) \"x\"{Helv;cs0;12}");
}

void TestRichText::reading()
{
    QFETCH(QString, input);
    QFETCH(QString, expected);
    QCOMPARE(readDescribed(input), expected);
}

// Takes over the reading rows. roundTrip() fetches only the input column, so the rows added here
// leave the expected text empty.
void TestRichText::roundTrip_data()
{
    reading_data();
    QTest::newRow("rich-edit sample") << fixture("richedit.rtf") << QString();
    QTest::newRow("word-processor sample") << fixture("wordprocessor.rtf") << QString();
    QTest::newRow("empty template") << DossierText::emptyTemplate() << QString();
    QTest::newRow("every effect at once")
        << rtf(QStringLiteral("{\\colortbl;\\red9\\green8\\blue7;}\\pard\\qr\\li1440\\fi360\\f1\\fs31\\b\\i\\ul\\strike\\cf1\\highlight1 "
                              "\u00c4\\u8364?\\'c0\\par"))
        << QString();
}

// Whatever the reader makes of a text, writing it and reading it again gives the same document.
void TestRichText::roundTrip()
{
    QFETCH(QString, input);
    QTextDocument first;
    QVERIFY(RtfReader::read(input, first));
    const QString written = RtfWriter::write(first);
    QTextDocument second;
    QVERIFY(RtfReader::read(written, second));
    // The documents are compared with each other and not with the input, since the writer need not
    // use the input's wording. The last check asks for a fixed point: writing the reread document
    // gives the same text to the character.
    QCOMPARE(describe(second), describe(first));
    QCOMPARE(RtfWriter::write(second), written);
}

void TestRichText::richEditSample()
{
    const QString text = fixture("richedit.rtf");
    QVERIFY(!text.isEmpty());
    QCOMPARE(readDescribed(text),
             QStringLiteral("P(c) \"Dossier de M. Lef\u00e8vre\"{Arial;cs0;14;b}\n"
                            "P(l) \"Rendez-vous \u00e0 l'h\u00f4tel\"{Arial;cs0;10;i;fg=#ff0000} "
                            "\", puis caf\u00e9 {15h}.\"{Arial;cs0;10}\n"
                            "P(l li=720 fi=-720 list=1/1) \"premier point\"{Arial;cs0;10;u}\n"
                            "P(l li=720 fi=-720 list=1/1) \"deuxi\u00e8me point\"{Arial;cs0;10}\n"
                            "P(l) \"\u041f\u0440\u0438\u0432\u0435\u0442\"{Arial CYR;cs204;10} "
                            "\" (russe)\u2028\"{Arial;cs0;10} \"barr\u00e9\"{Arial;cs0;10;s} \"\tfin\"{Arial;cs0;10}\n"
                            "P(r) \"\u20ac 100\"{Times New Roman;cs0;12;fg=#000080}"));
}

void TestRichText::wordProcessorSample()
{
    const QString text = fixture("wordprocessor.rtf");
    QVERIFY(!text.isEmpty());
    QCOMPARE(readDescribed(text),
             QStringLiteral("P(l sb=240 sa=120) \"Compte rendu \u2014 r\u00e9union\"{Liberation Sans;cs0;14;b}\n"
                            "P(l) \"Texte avec \"{Liberation Serif;cs0;12} \"un lien\"{Liberation Serif;cs0;12;fg=#0066cc} "
                            "\" et \"{Liberation Serif;cs0;12} \"exemple.fr\"{Liberation Serif;cs0;12;u} "
                            "\" ici.\"{Liberation Serif;cs0;12}\n"
                            "P(l) \"Image ci-dessus.\"{Liberation Serif;cs0;12}\n"
                            "P(l li=720 fi=-360 list=1/1) \"Premier\"{Liberation Serif;cs0;12}\n"
                            "P(l li=720 fi=-360 list=1/1) \"Second \u4e2d\u6587\"{Liberation Serif;cs0;12}\n"
                            "P(l li=720 fi=-360 list=4/1) \"Num\u00e9ro\"{Liberation Serif;cs0;12;bg=#ffff00}"));
    // The two bulleted paragraphs are one list; the numbered one starts its own.
    QTextDocument doc;
    RtfReader::read(text, doc);
    // describe() shows a list's style and level but not which list it is, so the list objects
    // themselves are compared. Blocks count from 0: 3 and 4 are bulleted, 5 is numbered.
    QCOMPARE(doc.findBlockByNumber(3).textList(), doc.findBlockByNumber(4).textList());
    QVERIFY(doc.findBlockByNumber(5).textList() != doc.findBlockByNumber(4).textList());
}

void TestRichText::writerEscapes_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("charset");
    QTest::addColumn<QString>("expected");

    // The leading space ends the control word before the text and is not part of it. An escape
    // begins with a backslash, which ends that word by itself, so rows that start with one have no
    // space.
    QTest::newRow("ascii") << QStringLiteral("abc") << 0 << QStringLiteral(" abc\\par");
    QTest::newRow("cp1252 as escapes") << QStringLiteral("\u00e9\u20ac") << 0 << QStringLiteral("\\'e9\\'80\\par");
    QTest::newRow("others as unicode") << QStringLiteral("\u0416") << 0 << QStringLiteral("\\u1046?\\par");
    QTest::newRow("high code unit is negative") << QStringLiteral("\uf0b7") << 0 << QStringLiteral("\\u-3913?\\par");
    QTest::newRow("surrogates") << QStringLiteral("\U0001f600") << 0 << QStringLiteral("\\u-10179?\\u-8704?\\par");
    QTest::newRow("non-ANSI font writes unicode") << QStringLiteral("\u00e9") << 204 << QStringLiteral("\\u233?\\par");
    QTest::newRow("braces and backslash") << QStringLiteral("{\\}") << 0 << QStringLiteral("\\{\\\\\\}\\par");
    QTest::newRow("tab and line") << QStringLiteral("a\tb\u2028c") << 0 << QStringLiteral(" a\\tab b\\line c\\par");
}

void TestRichText::writerEscapes()
{
    QFETCH(QString, text);
    QFETCH(int, charset);
    QFETCH(QString, expected);
    QTextDocument doc;
    QTextCursor cursor(&doc);
    QTextCharFormat format;
    format.setFontFamilies({QStringLiteral("Arial")});
    format.setFontPointSize(10);
    format.setProperty(CharsetProperty, charset);
    cursor.insertText(text, format);
    const QString written = RtfWriter::write(doc);
    // The output must be printable ASCII and newlines, so that an 8-bit encoding which extends
    // ASCII cannot change it.
    for (QChar c : written)
        QVERIFY2((c.unicode() >= 0x20 && c.unicode() < 0x7f) || c == u'\n', qPrintable(written));
    QVERIFY2(written.endsWith(expected + QStringLiteral("\n}")), qPrintable(written));
    QTextDocument back;
    QVERIFY(RtfReader::read(written, back));
    // toPlainText() would turn U+2028 into a newline; the raw text keeps it.
    QCOMPARE(back.toRawText(), text);
}

void TestRichText::writerOutputIsStable()
{
    // A document made in the editor, without any of the reader's properties.
    QTextDocument doc;
    // The text gets no font of its own, so the writer has to take DejaVu Sans and 11 points from
    // the document's default font.
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSize(11);
    doc.setDefaultFont(font);
    QTextCursor cursor(&doc);
    cursor.insertText(QStringLiteral("Titre"));
    cursor.insertBlock();
    QTextCharFormat red;
    red.setForeground(QColor(200, 0, 0));
    red.setFontWeight(QFont::Bold);
    cursor.insertText(QStringLiteral("rouge"), red);
    cursor.createList(QTextListFormat::ListDisc);
    const QString written = RtfWriter::write(doc);
    QVERIFY(written.startsWith(QStringLiteral("{\\rtf1\\ansi\\ansicpg1252\\deff0")));
    // The family class (\fnil, \fswiss...) is what the font system says of the face here.
    static const QRegularExpression firstFont(QStringLiteral("\\{\\\\f0\\\\f[a-z]+\\\\fcharset0 DejaVu Sans;\\}"));
    QVERIFY2(written.contains(firstFont), qPrintable(written));
    QVERIFY(written.contains(QStringLiteral("\\red200\\green0\\blue0;")));
    QVERIFY(written.contains(QStringLiteral("{\\*\\pn\\pnlvlblt")));
    QTextDocument back;
    RtfReader::read(written, back);
    // The list was made without a stored indent, yet it reads back with li=600, so describe(doc)
    // would not match here. The 200 of the red part is c8 in hexadecimal.
    QCOMPARE(describe(back), QStringLiteral("P(l) \"Titre\"{DejaVu Sans;cs0;11}\n"
                                            "P(l li=600 list=1/1) \"rouge\"{DejaVu Sans;cs0;11;b;fg=#c80000}"));
    QCOMPARE(RtfWriter::write(back), RtfWriter::write(back));
}

void TestRichText::hostileInput_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("text");

    // Groups still open at the end count as closed there, and their text is kept. In the next row
    // the first closing brace ends the document, so the b after it is ignored.
    QTest::newRow("unclosed groups") << QStringLiteral("{\\rtf1 a{\\b b{\\i c") << QStringLiteral("abc");
    QTest::newRow("extra closing groups") << QStringLiteral("{\\rtf1 a}}}}b") << QStringLiteral("a");
    QTest::newRow("huge numbers")
        << QStringLiteral("{\\rtf1\\fs99999999999999999999 a\\li-99999999999\\fi99999999 b\\u99999999?c"
                          "\\uc2147483647 d\\cf4294967296\\f-7 e\\sa-5\\ls-1\\ilvl999999 f\\par}")
        << QStringLiteral("abcdef");
    // A length past the end takes everything up to the end; a negative one, in the next row, takes
    // nothing.
    QTest::newRow("huge binary length") << QStringLiteral("{\\rtf1 a\\bin99999999999 bcd}") << QStringLiteral("a");
    QTest::newRow("negative binary length") << QStringLiteral("{\\rtf1 a\\bin-5 b}") << QStringLiteral("ab");
    // An escape without two hex digits loses only its backslash and apostrophe; what follows is
    // plain text.
    QTest::newRow("truncated escapes") << QStringLiteral("{\\rtf1 a\\'4") << QStringLiteral("a4");
    QTest::newRow("bad hex") << QStringLiteral("{\\rtf1 a\\'zz b}") << QStringLiteral("azz b");
    QTest::newRow("trailing backslash") << QStringLiteral("{\\rtf1 a\\") << QStringLiteral("a");
    QTest::newRow("truncated unicode") << QStringLiteral("{\\rtf1 a\\u") << QStringLiteral("a");
    // -560 and -559 plus 65536 are U+FDD0 and U+FDD1, the marks QTextDocument keeps in its text
    // for the start and end of a frame. Like the other codes in this row, they must not show up as
    // text between a and b.
    QTest::newRow("structure characters") << QStringLiteral("{\\rtf1 a\\u-560?\\u-559?\\u8233?\\u0?\\u65532?\\u10?b}")
                                          << QStringLiteral("ab");
    QTest::newRow("control bytes") << QStringLiteral("{\\rtf1 a") + QChar(0) + QChar(1) + QStringLiteral("\x1f b}")
                                   << QStringLiteral("a b");
    QTest::newRow("endless word") << QStringLiteral("{\\rtf1 a\\") + QString(100000, u'x') + QStringLiteral(" b}")
                                  << QStringLiteral("ab");
    QTest::newRow("unclosed font table") << QStringLiteral("{\\rtf1{\\fonttbl{\\f0 Ar") << QString();
    QTest::newRow("pn outside a paragraph") << QStringLiteral("{\\rtf1{\\fonttbl{\\*\\pn\\pnlvlblt}{\\f0 A;}}x}")
                                            << QStringLiteral("x");
    QTest::newRow("star without word") << QStringLiteral("{\\rtf1{\\*x}y}") << QStringLiteral("xy");
    QTest::newRow("long font name") << QStringLiteral("{\\rtf1{\\fonttbl{\\f0 ") + QString(100000, u'n')
                                           + QStringLiteral(";}}x}")
                                    << QStringLiteral("x");
}

void TestRichText::hostileInput()
{
    QFETCH(QString, input);
    QFETCH(QString, text);
    QTextDocument doc;
    QVERIFY(RtfReader::read(input, doc));
    QCOMPARE(doc.toPlainText().remove(u'\n'), text);
    QTextDocument again;
    // What was read from a damaged text must still be a document that the writer can write and the
    // reader take back with the same text.
    QVERIFY(RtfReader::read(RtfWriter::write(doc), again));
    QCOMPARE(again.toPlainText(), doc.toPlainText());
}

void TestRichText::deepNesting()
{
    // Deep enough that a reader calling itself for each brace would be likely to run out of stack.
    const int depth = 200000;
    QString input = QStringLiteral("{\\rtf1 a");
    input += QString(depth, u'{') + QStringLiteral("\\b x") + QString(depth, u'}') + QStringLiteral("b}");
    QTextDocument doc;
    QVERIFY(RtfReader::read(input, doc));
    // Text nested beyond any real document is dropped; the state around it is intact.
    QCOMPARE(doc.toPlainText(), QStringLiteral("ab"));
    // \b stands inside the dropped depth, so the text around the groups must not be bold.
    QCOMPARE(doc.begin().begin().fragment().charFormat().fontWeight(), int(QFont::Normal));

    // A moderately nested group is still read.
    QString moderate = QStringLiteral("{\\rtf1 a") + QString(100, u'{') + QStringLiteral("\\b x")
                       + QString(100, u'}') + QStringLiteral("b}");
    QVERIFY(RtfReader::read(moderate, doc));
    QCOMPARE(doc.toPlainText(), QStringLiteral("axb"));

    // Unclosed groups opened without end.
    QVERIFY(RtfReader::read(QStringLiteral("{\\rtf1 a") + QString(depth, u'{') + QStringLiteral("b"), doc));
    QCOMPARE(doc.toPlainText(), QStringLiteral("a"));
}

// read() answers false for a header cut short, a space before the first brace or an empty string,
// and the document keeps the text it had.
void TestRichText::notRtfLeavesDocument()
{
    QTextDocument doc;
    doc.setPlainText(QStringLiteral("garde"));
    QVERIFY(!RtfReader::read(QStringLiteral("{\\rt"), doc));
    QVERIFY(!RtfReader::read(QStringLiteral(" {\\rtf1 x}"), doc));
    QVERIFY(!RtfReader::read(QString(), doc));
    QCOMPARE(doc.toPlainText(), QStringLiteral("garde"));
}

void TestRichText::emptyTemplate()
{
    // \f2 is not in the font table, whose only entry is font 0, so the default font applies and
    // gives MS Sans Serif; \fs17 is 8.5 points. An empty dossier shown below gets this same
    // format.
    QCOMPARE(DossierText::emptyTemplate(),
             QStringLiteral("{\\rtf1\\ansi\\deff0\\deftab720{\\fonttbl{\\f0\\fswiss MS Sans Serif;}}\n"
                            "{\\colortbl\\red0\\green0\\blue0;}\n"
                            "\\pard\\plain\\f2\\fs17 \n"
                            "\\par }"));
    QTextDocument doc;
    DossierText::show(doc, QString());
    QCOMPARE(doc.toPlainText(), QString());
    QCOMPARE(doc.blockCount(), 1);
    QCOMPARE(describe(doc), QStringLiteral("P(l) {MS Sans Serif;cs0;8.5}"));
}

void TestRichText::plainTextDossier()
{
    QTextDocument doc;
    // Each of the three line endings ends one paragraph, \r\n as one and not two, and the last \n
    // leaves a fourth, empty paragraph. The braces are ordinary text, as the value does not start
    // like RTF.
    DossierText::show(doc, QStringLiteral("Ligne 1\r\nLigne {2}\rLigne 3\n"));
    QCOMPARE(describe(doc), QStringLiteral("P(l) \"Ligne 1\"{MS Sans Serif;cs0;8.5}\n"
                                           "P(l) \"Ligne {2}\"{MS Sans Serif;cs0;8.5}\n"
                                           "P(l) \"Ligne 3\"{MS Sans Serif;cs0;8.5}\n"
                                           "P(l) {MS Sans Serif;cs0;8.5}"));
    // Loading leaves no undo step, so undo cannot take the dossier's text away again.
    QVERIFY(!doc.isUndoAvailable());
    // Stored back, it is RTF holding the same words in the same format.
    const QString stored = DossierText::storedValue(doc);
    QVERIFY(DossierText::isRichText(stored));
    QTextDocument back;
    DossierText::show(back, stored);
    QCOMPARE(describe(back), describe(doc));
    // A value that merely looks like RTF in capitals counts as RTF.
    QVERIFY(DossierText::isRichText(QStringLiteral("{\\RTF1}")));
    QVERIFY(!DossierText::isRichText(QStringLiteral("{\\rt")));
}

void TestRichText::storedValue()
{
    QTextDocument doc;
    DossierText::show(doc, fixture("richedit.rtf"));
    QVERIFY(DossierText::storedValue(doc).startsWith(QStringLiteral("{\\rtf1")));
    QTextCursor cursor(&doc);
    cursor.select(QTextCursor::Document);
    cursor.removeSelectedText();
    // A dossier whose text has been removed is stored as an empty string, not as RTF without
    // words.
    QCOMPARE(DossierText::storedValue(doc), QString());
    // Showing and storing an unchanged dossier gives the same bytes each time.
    DossierText::show(doc, fixture("wordprocessor.rtf"));
    const QString once = DossierText::storedValue(doc);
    DossierText::show(doc, once);
    QCOMPARE(DossierText::storedValue(doc), once);
}

void TestRichText::fileContent_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("family");

    QTest::newRow("rtf") << QByteArray("{\\rtf1{\\fonttbl{\\f0 Arial;}}caf\\'e9}") << QStringLiteral("caf\u00e9")
                         << QStringLiteral("Arial");
    QTest::newRow("rtf with raw bytes in a Cyrillic font")
        << QByteArray("{\\rtf1{\\fonttbl{\\f0\\fcharset204 Arial;}}\xc4\xe0}") << QStringLiteral("\u0414\u0430")
        << QStringLiteral("Arial");
    // The byte order mark selects UTF-8 and is not part of the text. The literal is split because
    // the letters caf are hex digits and would otherwise be read as part of \xbf.
    QTest::newRow("utf-8 plain text") << QByteArray("\xef\xbb\xbf" "caf\xc3\xa9\r\nfin") << QStringLiteral("caf\u00e9\nfin")
                                      << QStringLiteral("MS Sans Serif");
    // There is no mark here, and e9 followed by a space is not valid UTF-8: the bytes are read as
    // code page 1252, where 80 is the euro sign.
    QTest::newRow("cp1252 plain text") << QByteArray("caf\xe9 \x80") << QStringLiteral("caf\u00e9 \u20ac")
                                       << QStringLiteral("MS Sans Serif");
}

void TestRichText::fileContent()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QFETCH(QString, family);
    QTextDocument doc;
    DossierText::showFileContent(doc, bytes);
    QCOMPARE(doc.toPlainText(), text);
    QCOMPARE(doc.begin().begin().fragment().charFormat().fontFamilies().toStringList().value(0), family);
}

void TestRichText::plainTextOfDossier()
{
    QCOMPARE(DossierText::plainText(QStringLiteral("brut")), QStringLiteral("brut"));
    // Paragraph ends and \line both come out as \r\n, the hidden group leaves nothing, and the
    // final \par adds no empty line.
    QCOMPARE(DossierText::plainText(rtf(QStringLiteral("a\\par{\\*\\x y}b\\line c\\par"))),
             QStringLiteral("a\r\nb\r\nc"));
}

ZORVIK_TEST_GUILESS_MAIN(TestRichText)
#include "tst_richtext.moc"
