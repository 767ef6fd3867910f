/*
 * Loads the country table and the French names shipped with the program, checks their limits and
 * some known entries, then composes real phone numbers from them. initTestCase fills the two
 * shared members once, and the slots after it work on that data; if the load fails, Qt Test runs
 * none of them. The table is also written back and compared with its source. The last test is
 * driven by rows that pair a called number with a caller's location and the digits to be dialled.
 */
#include "telephony/CountryTable.h"
#include "telephony/NumberComposer.h"
#include "text/IniFile.h"

#include <QtTest>
#include "TestMain.h"

namespace {

const QString kData = QStringLiteral(ZORVIK_SOURCE_DATA_DIR);

// These are country IDs, not calling codes: France is 250 here, while its IntlCode is 33. They
// match the ISO 3166-1 numeric codes.
constexpr int France = 250, Germany = 276, Usa = 840, Canada = 124, Uk = 826, Italy = 380, Hungary = 348,
              Russia = 643;

} // namespace

class TestShippedData : public QObject
{
    Q_OBJECT

private:
    CountryTable m_table;
    // Has to be loaded before m_table, whose load takes it as an argument.
    IniFile m_names;

private slots:
    void initTestCase()
    {
        QVERIFY(m_names.load(kData + QStringLiteral("/ZorvikFrench.zkl")));
        QCOMPARE(m_table.load(kData + QStringLiteral("/Pays.zkp"), m_names), CountryTable::Result::Ok);
    }

    void countries()
    {
        // Accepts 241 to 1000 entries, so a truncated file fails here before the individual rows
        // are looked at.
        QVERIFY(m_table.countries.size() > 240);
        QVERIFY(m_table.countries.size() <= 1000);
        QSet<qint32> ids;
        for (const CCountry& c : std::as_const(m_table.countries)) {
            // Both ends of the range are allowed. The ID is printed on failure because the loop
            // would otherwise not tell which row broke the rule.
            QVERIFY2(c.ID >= 1 && c.ID <= 8999, qPrintable(QString::number(c.ID)));
            // FindCountry looks a country up by its ID, so two rows with one ID could not be told
            // apart.
            QVERIFY2(!ids.contains(c.ID), qPrintable(QString::number(c.ID)));
            ids.insert(c.ID);
            // The names file is keyed by the ID in decimal, so France needs a key "250" in the
            // Countries section.
            QVERIFY2(m_names.contains(QStringLiteral("Countries"), QString::number(c.ID)),
                     qPrintable(c.Name));
            // QString::size counts UTF-16 units, so an accented letter such as É counts as one
            // here, not as its two UTF-8 bytes.
            QVERIFY(c.Name.size() <= 64);
            // Going through pointers lets one loop check six fields without copying the strings.
            // Empty fields pass.
            for (const QString* s : {&c.ExitPrefix, &c.IntlCode, &c.IntlSubCode, &c.RuleLocal,
                                     &c.RuleLongDistance, &c.RuleInternational})
                QVERIFY(s->size() <= 32);
        }
        // The expected names are the French ones, which shows that they come from the names file
        // given to load.
        QCOMPARE(m_table.GetCountryName(France), QStringLiteral("France"));
        QCOMPARE(m_table.GetCountryName(Germany), QStringLiteral("Allemagne"));
        QCOMPARE(m_table.GetCountryName(Usa), QStringLiteral("États-Unis"));

        // One calling code for several countries: each has its own sub-code.
        const CCountry& us = m_table.countries[m_table.FindCountry(Usa)];
        // FindCountry returns an index into countries, so the lookups here rely on these IDs being
        // in the shipped file.
        const CCountry& ca = m_table.countries[m_table.FindCountry(Canada)];
        QCOMPARE(us.IntlCode, QStringLiteral("1"));
        QCOMPARE(ca.IntlCode, QStringLiteral("1"));
        QVERIFY(us.IntlSubCode != ca.IntlSubCode);
        QCOMPARE(us.ExitPrefix, QStringLiteral("011"));
        const CCountry& fr = m_table.countries[m_table.FindCountry(France)];
        QCOMPARE(fr.IntlCode, QStringLiteral("33"));
        QCOMPARE(fr.IntlSubCode, QString());
        QCOMPARE(fr.RuleInternational, QStringLiteral("&S33&N&Z&L"));
    }

    void fileWritesBackIdentically()
    {
        // Opened without the Text flag, so line endings are not translated and the comparison
        // covers each byte, including row order and encoding.
        QFile file(kData + QStringLiteral("/Pays.zkp"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(m_table.write(), file.readAll());
    }

    void namesFile()
    {
        // An exact count: adding or removing an entry in the Images section means changing this
        // number too.
        QCOMPARE(m_names.keys(QStringLiteral("Images")).size(), 16);
        // The key has a space, a dash and an accent, so a wrong decoding of the file would make
        // the lookup miss.
        QCOMPARE(m_names.value(QStringLiteral("Images"), QStringLiteral("Ecole - Faculté")),
                 QStringLiteral("Ecole - Faculté"));
        // A separate object keeps the names loaded in m_names untouched. This older list spells
        // the USA without the accent.
        IniFile old;
        QVERIFY(old.load(kData + QStringLiteral("/OldCountries.zkl")));
        QCOMPARE(old.value(QStringLiteral("Countries"), QString::number(Usa)), QStringLiteral("Etats-Unis"));
        // Compares the number of names with the number of countries, not the IDs one by one.
        QCOMPARE(old.keys(QStringLiteral("Countries")).size(), m_table.countries.size());
    }

    void realNumbers_data()
    {
        QTest::addColumn<int>("country");
        QTest::addColumn<QString>("zone");
        QTest::addColumn<QString>("number");
        QTest::addColumn<int>("callerCountry");
        QTest::addColumn<QString>("callerZone");
        QTest::addColumn<QString>("expected");

        // France gives the same ten digits from zone 01 and from zone 04: the zone is dialled even
        // inside itself, unlike in the German rows below.
        QTest::newRow("France from the same French zone") << France << "01"
                                                          << "23456789" << France << "01"
                                                          << "0123456789";
        QTest::newRow("France from another French zone") << France << "01"
                                                         << "23456789" << France << "04"
                                                         << "0123456789";
        // The zone loses its leading 0 abroad: 00, then 33, then 1, then 23456789.
        QTest::newRow("France from Germany") << France << "01"
                                             << "23456789" << Germany << "030"
                                             << "0033123456789";
        QTest::newRow("France from the USA") << France << "01"
                                             << "23456789" << Usa << "212"
                                             << "01133123456789";
        // The ~ marks the wait for the tone between 8 and 10; after it come 33, 1 and the number.
        QTest::newRow("France from Russia waits for the tone") << France << "01"
                                                               << "23456789" << Russia << "8495"
                                                               << "8~1033123456789";
        QTest::newRow("Germany, same zone") << Germany << "030"
                                            << "1234567" << Germany << "030"
                                            << "1234567";
        QTest::newRow("Germany from another zone") << Germany << "030"
                                                   << "1234567" << Germany << "089"
                                                   << "0301234567";
        QTest::newRow("Germany from France") << Germany << "030"
                                             << "1234567" << France << "01"
                                             << "0049301234567";
        QTest::newRow("USA, same area") << Usa << "212"
                                        << "5551234" << Usa << "212"
                                        << "5551234";
        QTest::newRow("USA, other area") << Usa << "212"
                                         << "5551234" << Usa << "415"
                                         << "12125551234";
        // Both countries have code 1, so the call is made like one to another area, 1 then 416,
        // without the 011 exit prefix.
        QTest::newRow("Canada from the USA") << Canada << "416"
                                             << "5551234" << Usa << "212"
                                             << "14165551234";
        QTest::newRow("USA from France") << Usa << "212"
                                         << "5551234" << France << "01"
                                         << "0012125551234";
        QTest::newRow("United Kingdom from France") << Uk << "020"
                                                    << "79460000" << France << "01"
                                                    << "00442079460000";
        // The zone stays whole, 00 then 39 then 06, where the French and British rows drop the 0.
        QTest::newRow("Italy keeps its leading 0") << Italy << "06"
                                                   << "12345678" << France << "01"
                                                   << "00390612345678";
        // Here the trunk prefix is 06, so zone 061 leaves 1: 00, 36, 1, 2345678. Dropping a single
        // 0 would give a wrong number.
        QTest::newRow("Hungary drops its two-digit trunk") << Hungary << "061"
                                                           << "2345678" << Germany << "030"
                                                           << "003612345678";
    }

    void realNumbers()
    {
        QFETCH(int, country);
        QFETCH(QString, zone);
        QFETCH(QString, number);
        QFETCH(int, callerCountry);
        QFETCH(QString, callerZone);
        QFETCH(QString, expected);
        CallerLocation caller;
        caller.countryId = callerCountry;
        caller.zone = callerZone;
        // The rule is 0 for each row, so the differences come from the two locations. The other
        // caller fields keep their defaults, and no outside-line prefix is expected.
        QCOMPARE(NumberComposer::ComposeNumber(number, zone, country, 0, m_table, caller), expected);
    }
};

// The class has Q_OBJECT inside a .cpp file, so the moc output has to be included after the class
// definition.
ZORVIK_TEST_GUILESS_MAIN(TestShippedData)
#include "tst_shippeddata.moc"
