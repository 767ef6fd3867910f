/*
 * Checks how RtfTokenizer cuts RTF text into tokens and how it recognises RTF at all. describe()
 * runs the tokenizer to its end and writes each token as a short string, so that a row of test
 * data is just a text and the list expected from it. On the way it also checks that the tokens
 * cover the text without gaps, which makes every row a test of the offsets too.
 */
#include "text/RtfTokenizer.h"

#include <QTest>
#include "TestMain.h"

namespace {

// A compact picture of the tokens: one entry each, "{", "}", "\word", "\word=N", "\sym:c",
// "hex:hh", "bin:n", "text:...", with "!" after a malformed one.
QStringList describe(const QString& text)
{
    // A broken cover returns a one-entry list with a message instead of the tokens, so the
    // comparison in tokens() fails and prints the reason.
    QStringList out;
    RtfTokenizer tokens(text);
    qsizetype covered = 0;
    while (!tokens.atEnd()) {
        const RtfToken t = tokens.next();
        // Each token must start where the previous one ended and hold at least one character. The
        // second condition also ends the loop if next() stops advancing.
        if (t.begin != covered || t.end <= t.begin)
            return {QStringLiteral("gap or empty token at %1").arg(t.begin)};
        covered = t.end;
        QString d;
        switch (t.type) {
        case RtfToken::Open: d = QStringLiteral("{"); break;
        case RtfToken::Close: d = QStringLiteral("}"); break;
        case RtfToken::Word:
            // The number is written only when hasParam is set, so a word without one stays
            // distinct from a word with the number 0.
            d = u'\\' + t.word.toString() + (t.hasParam ? QStringLiteral("=%1").arg(t.param) : QString());
            break;
        case RtfToken::Symbol: d = QStringLiteral("\\sym:") + t.word.toString(); break;
        case RtfToken::Hex: d = QStringLiteral("hex:%1").arg(t.byte, 2, 16, QLatin1Char('0')); break;
        // Only the length is shown, taken from the offsets.
        case RtfToken::Binary: d = QStringLiteral("bin:%1").arg(t.end - t.begin); break;
        // Text is cut from the source by the token's own offsets, so wrong offsets show as wrong
        // text.
        case RtfToken::Text: d = QStringLiteral("text:") + QStringView(text).mid(t.begin, t.end - t.begin).toString(); break;
        }
        if (t.malformed)
            d += u'!';
        out.append(d);
    }
    // The loop can end early with the last characters unread; this catches it.
    if (covered != text.size())
        return {QStringLiteral("not covered to the end")};
    return out;
}

// Reads the literals as UTF-8, so that the accented letter in the last row compares equal.
QStringList L(std::initializer_list<const char*> items)
{
    QStringList list;
    for (const char* item : items)
        list.append(QString::fromUtf8(item));
    return list;
}

} // namespace

class TestRtfTokenizer : public QObject
{
    Q_OBJECT
private slots:
    void tokens_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("header") << QStringLiteral("{\\rtf1\\ansi Bonjour}")
                                << L({"{", "\\rtf=1", "\\ansi", "text:Bonjour", "}"});
        // A minus directly before a digit belongs to the number. The space after it is part of the
        // word's token, since the text starts at x and no gap is allowed.
        QTest::newRow("negative number, space taken") << QStringLiteral("\\fi-360 x")
                                                      << L({"\\fi=-360", "text:x"});
        QTest::newRow("a lone minus is text") << QStringLiteral("\\b-x") << L({"\\b", "text:-x"});
        QTest::newRow("only one space is the delimiter") << QStringLiteral("\\par  a")
                                                         << L({"\\par", "text: a"});
        // The number is clamped to 1000000000 rather than overflowing.
        QTest::newRow("absurd number kept in range") << QStringLiteral("\\fs99999999999999")
                                                      << L({"\\fs=1000000000"});
        QTest::newRow("escaped characters") << QStringLiteral("\\{\\}\\\\\\~\\*")
                                            << L({"\\sym:{", "\\sym:}", "\\sym:\\", "\\sym:~", "\\sym:*"});
        // Unlike a control word, a hex escape takes no delimiter: the space after it stays as
        // text.
        QTest::newRow("code page byte") << QStringLiteral("caf\\'e9 ") << L({"text:caf", "hex:e9", "text: "});
        // Only the backslash and the quote form the malformed token; the characters after them are
        // read again as text.
        QTest::newRow("escape without two hex digits") << QStringLiteral("\\'zx") << L({"\\sym:'!", "text:zx"});
        QTest::newRow("escape cut at the end") << QStringLiteral("a\\'e") << L({"text:a", "\\sym:'!", "text:e"});
        QTest::newRow("backslash at the end") << QStringLiteral("a\\") << L({"text:a", "\\sym:!"});
        // Binary data is not read as RTF: braces inside it open and close nothing.
        QTest::newRow("binary data") << QStringLiteral("{\\bin4 }{\\}x}")
                                     << L({"{", "\\bin=4", "bin:4", "text:x", "}"});
        // A count beyond the end is cut to the two characters left, and the token is not marked
        // malformed.
        QTest::newRow("binary past the end") << QStringLiteral("\\bin99 ab") << L({"\\bin=99", "bin:2"});
        QTest::newRow("line break after backslash") << QStringLiteral("a\\\nb")
                                                    << L({"text:a", "\\sym:\n", "text:b"});
        // Letters outside ASCII never make a control word.
        QTest::newRow("non-ASCII after backslash") << QStringLiteral("\\é") << L({"\\sym:é"});
    }

    void tokens()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, expected);
        QCOMPARE(describe(text), expected);
    }

    void isRtf_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("rtf");
        QTest::newRow("rtf1") << QStringLiteral("{\\rtf1\\ansi}") << true;
        QTest::newRow("case ignored") << QStringLiteral("{\\RTF1}") << true;
        // The signature counts only at the very start of the text.
        QTest::newRow("plain") << QStringLiteral("Bonjour {\\rtf1}") << false;
        QTest::newRow("short") << QStringLiteral("{\\rt") << false;
        QTest::newRow("empty") << QString() << false;
    }

    void isRtf()
    {
        QFETCH(QString, text);
        QFETCH(bool, rtf);
        QCOMPARE(RtfTokenizer::isRtf(text), rtf);
        // The byte overload must agree with the string one; the rows are plain ASCII, so
        // toLatin1() loses nothing.
        QCOMPARE(RtfTokenizer::isRtf(QByteArrayView(text.toLatin1())), rtf);
    }
};

ZORVIK_TEST_GUILESS_MAIN(TestRtfTokenizer)
#include "tst_rtftokenizer.moc"
