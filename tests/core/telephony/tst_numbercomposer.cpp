/*
 * Checks how a number, a zone and a country are turned into the text to dial for a given caller. A
 * small country table is filled once and shared by the rows of compose(), which mostly state their
 * caller in full. Comparing the two countries and zones picks a local, long distance or
 * international rule of the destination; the caller's prefix of that kind goes in front, and the
 * codes in the joined text are then replaced. The last test takes the caller from a settings file
 * instead and changes it between compositions.
 */
#include "app/SettingsStore.h"
#include "telephony/CountryTable.h"
#include "telephony/NumberComposer.h"

#include <QtTest>
#include "TestMain.h"

namespace {

// The last three texts are rules with codes: &L stands for the number, &Z for the zone, &S for the
// caller's exit prefix, and &N drops the first character of the next value put in.
CCountry country(qint32 id, const char* name, const char* exit, const char* code, const char* sub,
                 const char* local, const char* longDistance, const char* international)
{
    CCountry c;
    c.ID = id;
    c.Name = QString::fromUtf8(name);
    c.ExitPrefix = QString::fromUtf8(exit);
    c.IntlCode = QString::fromUtf8(code);
    c.IntlSubCode = QString::fromUtf8(sub);
    c.RuleLocal = QString::fromUtf8(local);
    c.RuleLongDistance = QString::fromUtf8(longDistance);
    c.RuleInternational = QString::fromUtf8(international);
    return c;
}

// The table is searched by these IDs. 0 is left out because the rows use it for no country, and
// 4242, 8888 and 4321 serve as IDs that are not in the table.
enum : qint32
{
    X = 1,
    Abroad = 2,
    Twin = 3,
    Split = 4,
    Blank = 5,
    NoCode = 6
};

} // namespace

class TestNumberComposer : public QObject
{
    Q_OBJECT

private:
    CountryTable m_table;

private slots:
    // Qt Test calls this once before the first test, so the tests share one table and must not
    // change it.
    void initTestCase()
    {
        // X and the country abroad are those of the worked example.
        m_table.countries = {
            country(X, "Xland", "00", "49", "", "&L", "&Z&L", "&S49&N&Z&L"),
            country(Abroad, "Abroad", "011", "1", "", "&L", "1&Z&L", "&S1&Z&L"),
            country(Twin, "Twinland", "00", "49", "", "T&L", "T&Z&L", "T&S&Z&L"),
            country(Split, "Splitland", "00", "49", "B", "S&L", "S&Z&L", "S&S&Z&L"),
            country(Blank, "Blank", "00", "7", "", "", "", ""),
            country(NoCode, "NoCode", "", "", "", "&L", "&Z&L", "&Z&L"),
        };
    }

    void compose_data()
    {
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("zone");
        QTest::addColumn<int>("countryId");
        QTest::addColumn<int>("rule");
        QTest::addColumn<QString>("callerZone");
        QTest::addColumn<int>("callerCountry");
        QTest::addColumn<QString>("prefixLocal");
        QTest::addColumn<QString>("prefixLong");
        QTest::addColumn<QString>("prefixIntl");
        QTest::addColumn<QString>("expected");

        const QString n = QStringLiteral("234");
        // The worked example.
        QTest::newRow("example local") << n << "01" << int(X) << 0 << "01" << int(X) << ""
                                       << ""
                                       << ""
                                       << "234";
        QTest::newRow("example long distance") << n << "030" << int(X) << 0 << "01" << int(X) << ""
                                               << ""
                                               << ""
                                               << "030234";
        // The zones are equal, which would give a local call, but rule 2 selects &Z&L: 01 and then
        // 234.
        QTest::newRow("example rule 2 forces long distance")
            << n << "01" << int(X) << 2 << "01" << int(X) << ""
            << ""
            << ""
            << "01234";
        // The destination's rule is &S49&N&Z&L. &S takes the caller's exit prefix 011, 49 is
        // copied, &N shortens the zone 030 to 30, and 234 follows.
        QTest::newRow("example international") << n << "030" << int(X) << 0 << "01" << int(Abroad) << ""
                                               << ""
                                               << ""
                                               << "0114930234";
        QTest::newRow("example international, caller exit 00")
            << n << "030" << int(Abroad) << 0 << "01" << int(X) << ""
            << ""
            << ""
            << "001030234";
        // The prefix stands before the expanded rule, and its comma is kept as a pause.
        QTest::newRow("example outside line and pause") << n << "030" << int(X) << 0 << "01" << int(X) << ""
                                                        << "0,"
                                                        << ""
                                                        << "0,030234";
        // All three prefixes are set, so a wrong choice of kind would show as D or I.
        QTest::newRow("prefix of each kind used") << n << "01" << int(X) << 0 << "01" << int(X) << "L"
                                                  << "D"
                                                  << "I"
                                                  << "L234";

        // Numbering rule 1: the number alone, whatever the zone, country and prefixes.
        QTest::newRow("rule 1 ignores zone") << "01 23"
                                             << "030" << int(X) << 1 << "01" << int(Abroad) << "L"
                                             << "D"
                                             << "I"
                                             << "01 23";
        QTest::newRow("rule 1 with unknown country") << n << "9" << 4242 << 1 << "" << 0 << ""
                                                     << ""
                                                     << ""
                                                     << "234";

        // Neither country set: equal empty names, the zones decide, the rules are empty.
        QTest::newRow("no countries, same zone") << n << "01" << 0 << 0 << "01" << 0 << "L"
                                                 << "D"
                                                 << "I"
                                                 << "L";
        QTest::newRow("no countries, other zone") << n << "02" << 0 << 0 << "01" << 0 << "L"
                                                  << "D"
                                                  << "I"
                                                  << "D";
        QTest::newRow("no countries, rule 2") << n << "01" << 0 << 2 << "01" << 0 << "L"
                                              << "D"
                                              << "I"
                                              << "D";
        // No destination, caller with a calling code: international with an empty rule.
        QTest::newRow("no destination") << n << "01" << 0 << 0 << "01" << int(X) << "L"
                                        << "D"
                                        << "I"
                                        << "I";
        QTest::newRow("unknown destination ID") << n << "01" << 8888 << 0 << "01" << int(X) << ""
                                                << ""
                                                << "+"
                                                << "+";
        // A caller whose country is not in the table composes as a country without strings.
        QTest::newRow("unknown caller ID") << n << "030" << int(NoCode) << 0 << "01" << 4321 << ""
                                           << ""
                                           << ""
                                           << "030234";

        // Different names, same code and sub-code: one country, the zones decide.
        QTest::newRow("twin, same zone") << n << "01" << int(Twin) << 0 << "01" << int(X) << ""
                                         << ""
                                         << ""
                                         << "T234";
        QTest::newRow("twin, other zone") << n << "02" << int(Twin) << 0 << "01" << int(X) << ""
                                          << ""
                                          << ""
                                          << "T02234";
        // Same code, other sub-code: long distance even in the same zone.
        QTest::newRow("sub-code differs") << n << "01" << int(Split) << 0 << "01" << int(X) << ""
                                          << ""
                                          << ""
                                          << "S01234";
        QTest::newRow("sub-code differs, rule 2") << n << "01" << int(Split) << 2 << "01" << int(X) << ""
                                                  << ""
                                                  << ""
                                                  << "S01234";

        // Zones compare exactly: case and spaces count.
        QTest::newRow("zone with a trailing space") << n << "01 " << int(X) << 0 << "01" << int(X) << ""
                                                    << ""
                                                    << ""
                                                    << "01 234";
        QTest::newRow("zone case counts") << n << "ab" << int(X) << 0 << "AB" << int(X) << ""
                                          << ""
                                          << ""
                                          << "ab234";

        // Rule codes, fed through the caller's local prefix (part of the rule) to a country
        // without rules of its own.
        auto code = [&](const char* name, const char* rule, const char* number, const char* zone,
                        const char* expected) {
            QTest::newRow(name) << number << zone << int(Blank) << 0 << zone << int(Blank) << rule << ""
                                << "" << expected;
        };
        code("trailing ampersand kept", "9&", "234", "01", "9&");
        code("lone ampersand", "&", "234", "01", "&");
        code("two ampersands", "&&", "234", "01", "&&");
        // The second ampersand is used up with the first, so it does not begin a code and the L
        // stays plain text.
        code("two ampersands then L", "&&L", "234", "01", "&&L");
        code("ampersand with another character", "&x&L", "234", "01", "&x234");
        code("ampersand with a digit", "&5&L", "234", "01", "&5234");
        // Codes are read in either case: 00 for &s, then 1 for the shortened zone, then 234.
        code("lower-case codes", "&s&n&z&l", "234", "01", "001234");
        code("N before S drops from the exit prefix", "&N&S", "234", "01", "0");
        // Several &N add up: two of them take 03 off 0301, leaving 01.
        code("two N before Z", "&N&N&Z&L", "234", "0301", "01234");
        code("N, dash, Z keeps the dash", "&N-&Z&L", "234", "030", "-30234");
        // The count applies to one value only: the first &L gives 34, the second the full 234.
        code("N is reset by L", "&N&L&L", "234", "01", "34234");
        // Three are dropped from a zone of two characters. The value becomes empty and the excess
        // is not carried over to &L.
        code("N before a shorter value", "&N&N&N&Z|&L", "234", "01", "|234");
        code("N as long as the value", "&N&N&Z|&L", "234", "01", "|234");
        code("N left over at the end", "&L&N", "234", "01", "234");
        code("pause, wait and enter copied", "&L,~}", "234", "01", "234,~}");
        // The count passes over the plain 12 and waits for the next value, so 234 loses its 2.
        code("N does not touch plain text", "&N12&L", "234", "01", "1234");
    }

    void compose()
    {
        QFETCH(QString, number);
        QFETCH(QString, zone);
        QFETCH(int, countryId);
        QFETCH(int, rule);
        QFETCH(QString, callerZone);
        QFETCH(int, callerCountry);
        QFETCH(QString, prefixLocal);
        QFETCH(QString, prefixLong);
        QFETCH(QString, prefixIntl);
        QFETCH(QString, expected);

        CallerLocation caller;
        caller.zone = callerZone;
        caller.countryId = callerCountry;
        caller.prefixLocal = prefixLocal;
        caller.prefixLongDistance = prefixLong;
        caller.prefixInternational = prefixIntl;
        QCOMPARE(NumberComposer::ComposeNumber(number, zone, countryId, rule, m_table, caller), expected);
    }

    void readsTheSettingsAtEachComposition()
    {
        QTemporaryDir dir;
        // The store is declared after the directory, so it is destroyed before the directory is
        // removed.
        SettingsStore store(dir.filePath(QStringLiteral("s.ini")));
        const QString n = QStringLiteral("234");
        // Zone 030 loses its 0 through &N, so 49, 30 and 234 remain when there is no exit prefix.
        const QString zone = QStringLiteral("030");
        // No caller country: every destination with a calling code is abroad, without an exit prefix.
        QCOMPARE(NumberComposer::ComposeNumber(n, zone, X, 0, m_table, store), QStringLiteral("4930234"));
        CallerLocation caller;
        caller.countryId = Abroad;
        caller.zone = QStringLiteral("01");
        caller.makeCurrent(store);
        QCOMPARE(NumberComposer::ComposeNumber(n, zone, X, 0, m_table, store), QStringLiteral("0114930234"));
        // The same store object is used again, so a caller kept from the earlier call would miss
        // the new prefix.
        store.setSetting(QStringLiteral("ParamsTelInternational"), QStringLiteral("0,"));
        QCOMPARE(NumberComposer::ComposeNumber(n, zone, X, 0, m_table, store),
                 QStringLiteral("0,0114930234"));
    }
};

ZORVIK_TEST_GUILESS_MAIN(TestNumberComposer)
#include "tst_numbercomposer.moc"
