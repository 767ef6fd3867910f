/*
 * Checks how DossierMerge::append joins two dossiers, each plain text or RTF, into one with the
 * kept text first. A result is judged by its brace balance, by the visible text that RtfPlainText
 * gets from it, and by exact RTF fragments where font and colour numbers matter. Damaged input
 * must still give a closed document that holds the readable text. The escaping used for plain text
 * is tested on its own at the end.
 */
#include "duplicates/DossierMerge.h"
#include "interchange/RtfPlainText.h"

#include <QRegularExpression>
#include <QTest>
#include "TestMain.h"

namespace {

// Groups opened and closed outside escapes; -1 when a group closes that was never opened or
// when text follows the outer group.
int balance(const QString& rtf)
{
    int depth = 0;
    for (qsizetype i = 0; i < rtf.size(); ++i) {
        const QChar c = rtf[i];
        // Skipping the next character keeps escaped braces and backslashes out of the count. For a
        // control word it skips just the first letter, which is no brace.
        if (c == u'\\') {
            ++i;
            continue;
        }
        if (c == u'{') {
            ++depth;
        } else if (c == u'}') {
            if (--depth < 0)
                return -1;
            // White space may follow the outer group, as the line break at the end of kFirst does;
            // other text there makes the result -1.
            if (depth == 0 && i + 1 < rtf.size() && !rtf.mid(i + 1).trimmed().isEmpty())
                return -1;
        }
    }
    // Zero when each opened group was closed, otherwise the number still open.
    return depth;
}

// simplified() turns paragraph breaks and runs of spaces into single spaces, so comparisons cover
// the words and their order but not the line layout.
QString plain(const QString& rtf)
{
    return RtfPlainText::convert(rtf).simplified();
}

// Two fonts, 0 and 1, and two colours: the automatic entry 0 and red as 1. Entries appended to
// these tables therefore start at 2.
const QString kFirst = QStringLiteral(
    "{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1036{\\fonttbl{\\f0\\fswiss\\fcharset0 Arial;}{\\f1\\froman Times New Roman;}}\r\n"
    "{\\colortbl ;\\red255\\green0\\blue0;}\r\n"
    "{\\*\\generator Riched20 10.0;}\\viewkind4\\uc1 \\pard\\cf1\\f0\\fs20 Premier \\f1 texte\\par\r\n}\r\n");
// Uses the same numbers as kFirst for other things: \\f0 is Courier, \\cf1 is blue and the default
// font is 1. A reference left without renumbering would show up as a wrong font or colour.
const QString kSecond = QStringLiteral(
    "{\\rtf1\\ansi\\deff1{\\fonttbl{\\f0\\fmodern Courier;}{\\f1\\fswiss Verdana;}}"
    "{\\colortbl ;\\red0\\green0\\blue255;\\red0\\green128\\blue0;}"
    "{\\stylesheet{\\s0 Normal;}}\\pard\\s0\\cf2 Second\\cf1\\f0  code {\\b gras}\\par}");

} // namespace

class TestDossierMerge : public QObject
{
    Q_OBJECT

private slots:
    void plainTexts_data()
    {
        QTest::addColumn<QString>("kept");
        QTest::addColumn<QString>("other");
        QTest::addColumn<QString>("result");
        QTest::newRow("both") << QStringLiteral("un") << QStringLiteral("deux") << QStringLiteral("un\r\ndeux");
        // A kept text that already ends its line gets no second line break.
        QTest::newRow("kept ends its line") << QStringLiteral("un\r\n") << QStringLiteral("deux") << QStringLiteral("un\r\ndeux");
        QTest::newRow("kept empty") << QString() << QStringLiteral("deux") << QStringLiteral("deux");
        QTest::newRow("other empty") << QStringLiteral("un") << QString() << QStringLiteral("un");
        QTest::newRow("same text once") << QStringLiteral("un") << QStringLiteral("un") << QStringLiteral("un");
        // With nothing to append, the rich text comes back unchanged, including the line break
        // after its closing brace.
        QTest::newRow("rich other empty") << kFirst << QString() << kFirst;
    }

    void plainTexts()
    {
        QFETCH(QString, kept);
        QFETCH(QString, other);
        QFETCH(QString, result);
        QCOMPARE(DossierMerge::append(kept, other), result);
    }

    // Both offsets are 2. Fonts 0 and 1 become 2 and 3; colours 0, 1 and 2 become 2, 3 and 4. The
    // second table's automatic entry is copied too, which is why two semicolons meet after red.
    void twoDocuments()
    {
        const QString merged = DossierMerge::append(kFirst, kSecond);
        QCOMPARE(balance(merged), 0);
        QVERIFY(merged.startsWith(QStringLiteral("{\\rtf1\\ansi\\ansicpg1252\\deff0")));
        QCOMPARE(plain(merged), QStringLiteral("Premier texte Second code gras"));
        // The second document's fonts follow the first's, renumbered from 2 on.
        QVERIFY2(merged.contains(QStringLiteral("{\\f1\\froman Times New Roman;}{\\f2\\fmodern Courier;}{\\f3\\fswiss Verdana;}}")),
                 qPrintable(merged));
        // Its colours follow the first's two entries (the automatic one and red).
        QVERIFY2(merged.contains(QStringLiteral("\\red255\\green0\\blue0;;\\red0\\green0\\blue255;\\red0\\green128\\blue0;}")),
                 qPrintable(merged));
        const qsizetype body = merged.indexOf(QStringLiteral("Second"));
        QVERIFY(body > 0);
        // Cuts out the appended part, from the last group opening before Second to the end, so the
        // checks below cannot match the first document. Its default font 1 has to appear there as
        // \\f3.
        const QString appended = merged.mid(merged.lastIndexOf(QStringLiteral("{\\pard\\plain"), body));
        // Its default font is set, its references renumbered, its style sheet left out.
        QVERIFY2(appended.contains(QStringLiteral("\\f3 ")), qPrintable(appended));
        // \\cf2 becomes \\cf4, and \\cf1\\f0 becomes \\cf3\\f2. The first space after \\f2 ends
        // the control word; the second is text and must survive.
        QVERIFY2(appended.contains(QStringLiteral("\\cf4 Second\\cf3\\f2  code")), qPrintable(appended));
        QVERIFY(!merged.contains(QStringLiteral("stylesheet")));
        QVERIFY(!appended.contains(QStringLiteral("\\rtf")));
        QCOMPARE(merged.count(QStringLiteral("\\fonttbl")), 1);
        QCOMPARE(merged.count(QStringLiteral("\\colortbl")), 1);
    }

    // Without tables on the kept side, the second document's tables are taken over and its numbers
    // start from 0 as before.
    void keptWithoutTables()
    {
        const QString kept = QStringLiteral("{\\rtf1\\ansi Sans table\\par}");
        const QString merged = DossierMerge::append(kept, kSecond);
        QCOMPARE(balance(merged), 0);
        QCOMPARE(plain(merged), QStringLiteral("Sans table Second code gras"));
        QVERIFY2(merged.contains(QStringLiteral("{\\fonttbl{\\f0\\fmodern Courier;}{\\f1\\fswiss Verdana;}}")), qPrintable(merged));
        // Both spellings are accepted, because a space after a control word is a delimiter and not
        // content.
        QVERIFY(merged.contains(QStringLiteral("{\\colortbl;\\red0\\green0\\blue255;\\red0\\green128\\blue0;}"))
                || merged.contains(QStringLiteral("{\\colortbl ;\\red0\\green0\\blue255;\\red0\\green128\\blue0;}")));
        // The font table has to come before the body text that refers to it.
        QVERIFY(merged.indexOf(QStringLiteral("\\fonttbl")) < merged.indexOf(QStringLiteral("Sans table")));
    }

    void plainIntoRich()
    {
        const QString merged = DossierMerge::append(kFirst, QStringLiteral("ligne {1}\r\nligne \\2 été\tfin"));
        QCOMPARE(balance(merged), 0);
        QCOMPARE(RtfPlainText::convert(merged).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts),
                 (QStringList{QStringLiteral("Premier texte"), QStringLiteral("ligne {1}"),
                              QStringLiteral("ligne \\2 été\tfin")}));
        QVERIFY(merged.contains(QStringLiteral("\\u233?")));
    }

    // Here the appended document becomes the frame and the kept text is put inside it, so its
    // style sheet stays, unlike in twoDocuments.
    void richIntoPlain()
    {
        const QString merged = DossierMerge::append(QStringLiteral("notes à garder"), kSecond);
        QCOMPARE(balance(merged), 0);
        QVERIFY(merged.startsWith(QStringLiteral("{\\rtf1")));
        QCOMPARE(plain(merged), QStringLiteral("notes à garder Second code gras"));
        // The text is placed after the tables, before the other document's body.
        QVERIFY(merged.indexOf(QStringLiteral("notes")) > merged.indexOf(QStringLiteral("stylesheet")));
    }

    void damagedDocuments_data()
    {
        QTest::addColumn<QString>("kept");
        QTest::addColumn<QString>("other");
        QTest::addColumn<QString>("text");
        // Two groups are open at the end, the document and the bold one; both need closing so that
        // the appended text is not lost or left unbalanced.
        QTest::newRow("kept never closed") << QStringLiteral("{\\rtf1\\ansi {\\b un") << kSecond
                                           << QStringLiteral("un Second code gras");
        QTest::newRow("other never closed") << kFirst << QStringLiteral("{\\rtf1\\ansi{\\fonttbl{\\f0 A;}}{\\i deux")
                                            << QStringLiteral("Premier texte deux");
        // The first closing brace ends the document; the extra braces and the text behind them are
        // dropped.
        QTest::newRow("text after the end") << QStringLiteral("{\\rtf1 un}}}garbage") << QStringLiteral("{\\rtf1 deux}")
                                            << QStringLiteral("un deux");
        // The unclosed table swallows the rest, so this document has no body text to add.
        QTest::newRow("fonts table never closed") << kFirst << QStringLiteral("{\\rtf1{\\fonttbl{\\f0 A;}")
                                                  << QStringLiteral("Premier texte");
        QTest::newRow("escaped braces") << kFirst << QStringLiteral("{\\rtf1 a\\{b\\}c}")
                                        << QStringLiteral("Premier texte a{b}c");
        // An escape without its two hex digits is dropped: its letter is text again.
        QTest::newRow("cut escape") << QStringLiteral("{\\rtf1 un\\'e") << QStringLiteral("{\\rtf1 deux}")
                                    << QStringLiteral("une deux");
        // Were the brace taken as the second hex digit, the document would never close. It stays a
        // brace, and the letter a becomes text.
        QTest::newRow("escape swallowing a brace") << QStringLiteral("{\\rtf1 un\\'a}") << QStringLiteral("{\\rtf1 deux}")
                                                   << QStringLiteral("una deux");
        // A trailing backslash left in place would escape the closing brace written after it.
        QTest::newRow("lone backslash") << QStringLiteral("{\\rtf1 un\\") << QStringLiteral("{\\rtf1 deux\\")
                                        << QStringLiteral("un deux");
    }

    void damagedDocuments()
    {
        QFETCH(QString, kept);
        QFETCH(QString, other);
        QFETCH(QString, text);
        const QString merged = DossierMerge::append(kept, other);
        QCOMPARE(balance(merged), 0);
        QCOMPARE(plain(merged), text);
    }

    void escape()
    {
        // The three line endings, CR LF, LF and CR, each give one \\par, so a CR LF pair does not
        // count twice.
        QCOMPARE(DossierMerge::rtfEscape(QStringLiteral("a\\b{c}\r\nd\ne\rf")),
                 QStringLiteral("a\\\\b\\{c\\}\\par\r\nd\\par\r\ne\\par\r\nf"));
        QCOMPARE(DossierMerge::rtfEscape(QStringLiteral("€ 𝄞")), QStringLiteral("\\u8364? \\u-10188?\\u-8930?"));
    }
};

ZORVIK_TEST_GUILESS_MAIN(TestDossierMerge)
#include "tst_dossiermerge.moc"
