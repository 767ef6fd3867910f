#include "app/DataFiles.h"
#include "app/SettingsStore.h"
#include "telephony/CallerLocation.h"
#include "telephony/CountryTable.h"
#include "telephony/NumberComposer.h"
#include "telephony/TelLink.h"
#include "text/IniFile.h"

#include <QTemporaryDir>
#include <QTest>
#include "TestMain.h"

// `tel:` links arrive from browsers and mail programs; they reach the call dialog only as digits
// and dialing codes, composed from the caller's location with the shipped country data.
class TestTelLink : public QObject
{
    Q_OBJECT

    CountryTable m_table;

private slots:
    void initTestCase()
    {
        QTemporaryDir dir;
        SettingsStore store(dir.filePath(QStringLiteral("s.ini")));
        QCOMPARE(m_table.load(DataFiles::countryFile(store), IniFile(DataFiles::namesFile(store))),
                 CountryTable::Result::Ok);
    }

    void composesFromWhereTheCallerIs_data()
    {
        QTest::addColumn<QString>("uri");
        QTest::addColumn<qint32>("callerCountry");
        QTest::addColumn<QString>("callerZone");
        QTest::addColumn<QString>("expectedCode");
        QTest::addColumn<QString>("composed");
        QTest::newRow("France from France") << "tel:+33123456789" << 250 << "01" << "33" << "0123456789";
        QTest::newRow("France from Germany") << "tel:+33123456789" << 276 << "030" << "33" << "0033123456789";
        QTest::newRow("France from the USA") << "tel:+33123456789" << 840 << "212" << "33" << "01133123456789";
        QTest::newRow("separators") << "tel:+33-1-23.45.67(89)" << 276 << "030" << "33" << "0033123456789";
        QTest::newRow("encoded spaces") << "tel:+33%201%2023%2045%2067%2089" << 276 << "030" << "33" << "0033123456789";
        QTest::newRow("Berlin from Paris") << "tel:+49301234567" << 250 << "01" << "49" << "0049301234567";
        QTest::newRow("Berlin from Munich") << "tel:+49301234567" << 276 << "089" << "49" << "0301234567";
        QTest::newRow("New York from Paris") << "tel:+12125551234" << 250 << "01" << "1" << "0012125551234";
        // The USA, Canada and the Caribbean share code 1: the caller's own country is chosen.
        QTest::newRow("New York from the USA") << "tel:+12125551234" << 840 << "415" << "1" << "12125551234";
        QTest::newRow("national number as written") << "tel:0123456789" << 276 << "030" << QString() << "0123456789";
        QTest::newRow("pause and wait") << "tel:+33123456789p12w3" << 276 << "030" << "33" << "0033123456789,12~3";
        QTest::newRow("slashes") << "tel://+33123456789" << 276 << "030" << "33" << "0033123456789";
    }

    void composesFromWhereTheCallerIs()
    {
        QFETCH(QString, uri);
        QFETCH(qint32, callerCountry);
        QFETCH(QString, callerZone);
        QFETCH(QString, expectedCode);
        QFETCH(QString, composed);
        const TelLink link = TelLink::parse(uri, m_table, callerCountry);
        QVERIFY(link.isValid());
        const int index = m_table.FindCountry(link.countryId);
        QCOMPARE(index < 0 ? QString() : m_table.countries.at(index).IntlCode, expectedCode);
        CallerLocation location;
        location.countryId = callerCountry;
        location.zone = callerZone;
        QCOMPARE(NumberComposer::ComposeNumber(link.number, link.zone, link.countryId, link.rule, m_table, location),
                 composed);
    }

    void refusesWhatIsNotANumber_data()
    {
        QTest::addColumn<QString>("uri");
        QTest::addColumn<int>("error");
        const int notTel = int(TelLink::Error::NotATelLink);
        const int forbidden = int(TelLink::Error::ForbiddenCharacter);
        const int empty = int(TelLink::Error::Empty);
        const int tooLong = int(TelLink::Error::TooLong);
        QTest::newRow("other scheme") << "mailto:a@b.fr" << notTel;
        QTest::newRow("bare number") << "+33123456789" << notTel;
        QTest::newRow("nothing") << "tel:" << empty;
        QTest::newRow("only separators") << "tel:--- ()" << empty;
        QTest::newRow("only a plus") << "tel:+" << empty;
        QTest::newRow("parameter") << "tel:+33123456789;ext=12" << forbidden;
        QTest::newRow("shell substitution") << "tel:+33$(reboot)" << forbidden;
        QTest::newRow("backticks") << "tel:+33`id`" << forbidden;
        QTest::newRow("quote") << "tel:+33\"1" << forbidden;
        QTest::newRow("encoded semicolon") << "tel:+33%3Bext=1" << forbidden;
        QTest::newRow("encoded newline") << "tel:+33%0A1" << forbidden;
        QTest::newRow("second plus") << "tel:+33+1" << forbidden;
        QTest::newRow("enter code") << "tel:+33}1" << forbidden;
        QTest::newRow("letters") << "tel:+33ABC" << forbidden;
        QTest::newRow("arabic digits") << QStringLiteral("tel:+33\u0661\u0662") << forbidden;
        QTest::newRow("too many digits") << QStringLiteral("tel:+") + QString(80, u'1') << tooLong;
        QTest::newRow("huge") << QStringLiteral("tel:") + QString(100000, u'-') << tooLong;
    }

    void refusesWhatIsNotANumber()
    {
        QFETCH(QString, uri);
        QFETCH(int, error);
        const TelLink link = TelLink::parse(uri, m_table, 250);
        QCOMPARE(int(link.error), error);
        QVERIFY(link.number.isEmpty());
    }
};

ZORVIK_TEST_GUILESS_MAIN(TestTelLink)
#include "tst_tellink.moc"
