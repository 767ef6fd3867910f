/*
 * Checks how values are put into the texts of the string table, whose fields come either in printf
 * style or numbered as %1 and %2. The first test gives formatText a text and ready-made argument
 * strings; the second goes through format, which looks the text up by number and takes numbers and
 * strings alike. What cannot be filled has to remain visible as it stands, not vanish or stop the
 * program.
 */
#include "app/StringTable.h"

#include <QTest>
#include "TestMain.h"

class TestStringTableFormat : public QObject
{
    Q_OBJECT
private slots:
    void fields_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("expected");
        // The items are decoded as UTF-8, so a row may hold accented arguments.
        const auto args = [](std::initializer_list<const char*> items) {
            QStringList list;
            for (const char* item : items)
                list.append(QString::fromUtf8(item));
            return list;
        };
        QTest::newRow("numbers in order") << QStringLiteral("Messages envoyés: %d sur %d") << args({"3", "12"})
                                          << QStringLiteral("Messages envoyés: 3 sur 12");
        QTest::newRow("texts in order") << QStringLiteral("Zorvik - %s%s") << args({"Amis.zka", " *"})
                                        << QStringLiteral("Zorvik - Amis.zka *");
        // An empty argument still uses up its field: the last %s disappears and the closing
        // bracket follows at once.
        QTest::newRow("mixed printf fields") << QStringLiteral("(%s, %d.%d pts%s)") << args({"Arial", "10", "5", ""})
                                             << QStringLiteral("(Arial, 10.5 pts)");
        // The arguments arrive as text, yet the precision still pads them with zeros: 5 becomes
        // 05, while 2003 already has its four digits.
        QTest::newRow("zero padded") << QStringLiteral("%.02d/%.02d/%.04d") << args({"5", "3", "2003"})
                                     << QStringLiteral("05/03/2003");
        // Numbered fields pick their argument by position, so a translation may change the word
        // order.
        QTest::newRow("numbered fields") << QStringLiteral("%2 avant %1") << args({"un", "deux"})
                                         << QStringLiteral("deux avant un");
        QTest::newRow("percent sign") << QStringLiteral("100%% de %d") << args({"7"}) << QStringLiteral("100% de 7");
        // What an argument brings is never read as a field, whatever it holds.
        QTest::newRow("argument holding fields") << QStringLiteral("%s et %s") << args({"%s", "%d"})
                                                 << QStringLiteral("%s et %d");
        QTest::newRow("missing argument stays") << QStringLiteral("%d sur %d") << args({"1"})
                                                << QStringLiteral("1 sur %d");
        QTest::newRow("percent at the end") << QStringLiteral("50 %") << args({"x"}) << QStringLiteral("50 %");
        // In printf "% d" is a valid field with a space flag. Here the percent sign followed by a
        // space stays plain text, otherwise "50 % de remise" would swallow the argument.
        QTest::newRow("percent before a word") << QStringLiteral("50 % de remise") << args({"x"})
                                               << QStringLiteral("50 % de remise");
    }

    void fields()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, arguments);
        QFETCH(QString, expected);
        QCOMPARE(StringTable::formatText(text, arguments), expected);
    }

    void numberedTexts()
    {
        // The numbers are written without grouping, 20000 and not 20 000, and the spaces around
        // the text belong to it.
        QCOMPARE(StringTable::format(1118, 20000), QStringLiteral(" Abonnés: 20000 "));
        QCOMPARE(StringTable::format(1167, 2, qsizetype(5)), QStringLiteral("Messages envoyés: 2 sur 5"));
        QCOMPARE(StringTable::format(1152, QStringLiteral("44")), QStringLiteral("#44: Pays inconnu"));
        // The second field is the place of the mark after the file name; an empty string leaves
        // nothing behind it.
        QCOMPARE(StringTable::format(1023, QStringLiteral("Sans-Nom.zka"), QString()), QStringLiteral("Zorvik - Sans-Nom.zka"));
    }
};

ZORVIK_TEST_GUILESS_MAIN(TestStringTableFormat)
#include "tst_stringtableformat.moc"
