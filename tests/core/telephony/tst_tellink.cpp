/*
 * Feeds links to TelLink::parse together with the caller's country, then passes the resulting
 * number, zone, country and rule to NumberComposer::ComposeNumber and compares the digits to be
 * dialled. Numbers stored in international form skip the parser and go straight to the composer.
 * Links that must be refused are checked for their error code and for an empty number. The tests
 * share one country table, loaded before the first of them.
 */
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
        // The settings file does not exist in this new folder, so the data paths are not taken
        // from a user's own settings.
        QTemporaryDir dir;
        SettingsStore store(dir.filePath(QStringLiteral("s.ini")));
        // The names object is a temporary that ends with this statement, so the table must have
        // taken what it needs from it by the time load returns.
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
        // The code 33 is recognised and taken off, leaving 123456789. Inside France the trunk 0 is
        // put back in front, and from abroad the exit prefix and 33 are used instead.
        QTest::newRow("France from France") << "tel:+33123456789" << 250 << "01" << "33" << "0123456789";
        QTest::newRow("France from Germany") << "tel:+33123456789" << 276 << "030" << "33" << "0033123456789";
        QTest::newRow("France from the USA") << "tel:+33123456789" << 840 << "212" << "33" << "01133123456789";
        // Dashes, dots and brackets are removed, so the result equals that of the plain link.
        QTest::newRow("separators") << "tel:+33-1-23.45.67(89)" << 276 << "030" << "33" << "0033123456789";
        // Each %20 is decoded to a space, which is then dropped like the other separators.
        QTest::newRow("encoded spaces") << "tel:+33%201%2023%2045%2067%2089" << 276 << "030" << "33" << "0033123456789";
        QTest::newRow("Berlin from Paris") << "tel:+49301234567" << 250 << "01" << "49" << "0049301234567";
        // Caller and number are both in Germany but in different zones: the code 49 goes and a 0
        // comes before 301234567.
        QTest::newRow("Berlin from Munich") << "tel:+49301234567" << 276 << "089" << "49" << "0301234567";
        QTest::newRow("New York from Paris") << "tel:+12125551234" << 250 << "01" << "1" << "0012125551234";
        // The USA, Canada and the Caribbean share code 1: the caller's own country is chosen.
        QTest::newRow("New York from the USA") << "tel:+12125551234" << 840 << "415" << "1" << "12125551234";
        // Without a plus there is no country to find, so no code is expected and the digits stay
        // as they are, even for a caller in Germany.
        QTest::newRow("national number as written") << "tel:0123456789" << 276 << "030" << QString() << "0123456789";
        // The letter p becomes a comma and w becomes ~, the marks the composer's other results use
        // for a pause and for waiting for the tone.
        QTest::newRow("pause and wait") << "tel:+33123456789p12w3" << 276 << "030" << "33" << "0033123456789,12~3";
        // Slashes after the scheme are skipped, as some programs write the link like a web
        // address.
        QTest::newRow("slashes") << "tel://+33123456789" << 276 << "030" << "33" << "0033123456789";
    }

    void composesFromWhereTheCallerIs()
    {
        QFETCH(QString, uri);
        QFETCH(qint32, callerCountry);
        QFETCH(QString, callerZone);
        QFETCH(QString, expectedCode);
        QFETCH(QString, composed);
        // The parser needs the caller's country to choose among countries with the same code.
        const TelLink link = TelLink::parse(uri, m_table, callerCountry);
        QVERIFY(link.isValid());
        // The index is negative when the link named no country, which stands for an empty code in
        // the comparison.
        const int index = m_table.FindCountry(link.countryId);
        // Compares the calling code, not the country ID, so a row such as New York from Paris does
        // not fix which of the countries with code 1 is chosen.
        QCOMPARE(index < 0 ? QString() : m_table.countries.at(index).IntlCode, expectedCode);
        CallerLocation location;
        location.countryId = callerCountry;
        location.zone = callerZone;
        QCOMPARE(NumberComposer::ComposeNumber(link.number, link.zone, link.countryId, link.rule, m_table, location),
                 composed);
    }

    // RFC 3966 parameters: the extension is kept apart, a global context gives a local number
    // its country, the others are left aside.
    void parameters_data()
    {
        QTest::addColumn<QString>("uri");
        QTest::addColumn<qint32>("callerCountry");
        QTest::addColumn<QString>("composed");
        QTest::addColumn<QString>("extension");
        QTest::newRow("extension") << "tel:+33-1-23-45-67-89;ext=12" << 250 << "0123456789" << "12";
        // Parameter names are matched whatever their case, and separators inside the extension are
        // removed: 1-2 gives 12.
        QTest::newRow("extension with separators") << "tel:+33123456789;EXT=1-2" << 276 << "0033123456789" << "12";
        // The context +33 makes the number French. Its leading 0 is kept at home and dropped from
        // Germany in the next row, which gives 00, 33 and 123456789.
        QTest::newRow("context at home") << "tel:0123456789;phone-context=+33" << 250 << "0123456789" << "";
        QTest::newRow("context from abroad") << "tel:0123456789;phone-context=+33" << 276 << "0033123456789" << "";
        QTest::newRow("context with separators") << "tel:01-23-45-67-89;phone-context=+3-3" << 276 << "0033123456789" << "";
        QTest::newRow("context and extension")
            << "tel:0123456789;ext=55;phone-context=+33" << 276 << "0033123456789" << "55";
        // A domain name as context is accepted but gives no country, so 1234 stays as written.
        QTest::newRow("domain context") << "tel:1234;phone-context=exemple.fr" << 276 << "1234" << "";
        // These parameters change neither the number nor the extension, but their text is still
        // checked, as the refused links below show.
        QTest::newRow("sub-address and unknown parameter")
            << "tel:+33123456789;isub=1234;tsp=x.exemple.fr" << 276 << "0033123456789" << "";
    }
    void parameters()
    {
        QFETCH(QString, uri);
        QFETCH(qint32, callerCountry);
        QFETCH(QString, composed);
        QFETCH(QString, extension);
        const TelLink link = TelLink::parse(uri, m_table, callerCountry);
        // Prints the error code on failure, as isValid alone would not tell why the link was
        // refused.
        QVERIFY2(link.isValid(), qPrintable(QString::number(int(link.error))));
        QCOMPARE(link.extension, extension);
        CallerLocation location;
        location.countryId = callerCountry;
        // The rows use France and Germany as caller countries, so the zone follows from the
        // country. A row with a third country would need its own zone here.
        location.zone = callerCountry == 250 ? QStringLiteral("01") : QStringLiteral("030");
        QCOMPARE(NumberComposer::ComposeNumber(link.number, link.zone, link.countryId, link.rule, m_table, location),
                 composed);
    }

    // Phones stored in international form, with neither country nor zone, compose through the
    // country table as the links do.
    void storedInternationalNumbers_data()
    {
        QTest::addColumn<QString>("number");
        QTest::addColumn<qint32>("callerCountry");
        QTest::addColumn<QString>("callerZone");
        QTest::addColumn<QString>("composed");
        QTest::newRow("mobile from France") << "+33 6 51 08 24 56" << 250 << "01" << "0651082456";
        QTest::newRow("mobile from Germany") << "+33 6 51 08 24 56" << 276 << "030" << "0033651082456";
        QTest::newRow("mobile from the USA") << "+33 6 51 08 24 56" << 840 << "212" << "01133651082456";
        // The (0) is a trunk digit to be left out after +49. The number becomes 30 1234567, and a
        // caller in Munich gets a single 0 in front.
        QTest::newRow("trunk mark") << "+49 (0)30 1234567" << 276 << "089" << "0301234567";
        QTest::newRow("New York from the USA") << "+1 (212) 555-1234" << 840 << "415" << "12125551234";
    }
    void storedInternationalNumbers()
    {
        QFETCH(QString, number);
        QFETCH(qint32, callerCountry);
        QFETCH(QString, callerZone);
        QFETCH(QString, composed);
        CallerLocation location;
        location.countryId = callerCountry;
        location.zone = callerZone;
        // Zone and country are left empty, so the country has to be found from the plus and the
        // code in the number itself.
        QCOMPARE(NumberComposer::ComposeNumber(number, QString(), 0, NumberComposer::Normal, m_table, location), composed);
        // The number alone is still dialled as written.
        QCOMPARE(NumberComposer::ComposeNumber(number, QString(), 0, NumberComposer::NumberAlone, m_table, location),
                 number);
    }

    void refusesWhatIsNotANumber_data()
    {
        QTest::addColumn<QString>("uri");
        QTest::addColumn<int>("error");
        // The errors are kept as int to match the column type, which saves registering the enum
        // with the meta-type system.
        const int notTel = int(TelLink::Error::NotATelLink);
        const int forbidden = int(TelLink::Error::ForbiddenCharacter);
        const int empty = int(TelLink::Error::Empty);
        const int tooLong = int(TelLink::Error::TooLong);
        QTest::newRow("other scheme") << "mailto:a@b.fr" << notTel;
        QTest::newRow("bare number") << "+33123456789" << notTel;
        QTest::newRow("nothing") << "tel:" << empty;
        // The separators are allowed characters, so this is an empty number and not a forbidden
        // one.
        QTest::newRow("only separators") << "tel:--- ()" << empty;
        QTest::newRow("only a plus") << "tel:+" << empty;
        // An extension must be made of digits, may hold separators, and may appear once. An empty
        // one counts as forbidden, not as Empty, since that error is for the number.
        QTest::newRow("extension with a letter") << "tel:+33123456789;ext=12a" << forbidden;
        QTest::newRow("empty extension") << "tel:+33123456789;ext=" << forbidden;
        QTest::newRow("two extensions") << "tel:+33123456789;ext=1;ext=2" << forbidden;
        QTest::newRow("extension with a pause") << "tel:+33123456789;ext=1p2" << forbidden;
        QTest::newRow("context with letters") << "tel:0123;phone-context=+33a" << forbidden;
        QTest::newRow("context, shell text") << "tel:0123;phone-context=$(id)" << forbidden;
        // Parameters that are otherwise ignored are still refused for a bad character, in the name
        // or the value, and also when it is percent-encoded.
        QTest::newRow("parameter with a quote") << "tel:0123;isub=a\"b" << forbidden;
        QTest::newRow("parameter with an encoded newline") << "tel:0123;x=a%0Ab" << forbidden;
        QTest::newRow("parameter name") << "tel:0123;x y=1" << forbidden;
        QTest::newRow("shell substitution") << "tel:+33$(reboot)" << forbidden;
        QTest::newRow("backticks") << "tel:+33`id`" << forbidden;
        QTest::newRow("quote") << "tel:+33\"1" << forbidden;
        // An encoded semicolon is refused as part of the number; it must not start an ext
        // parameter once decoded.
        QTest::newRow("encoded semicolon") << "tel:+33%3Bext=1" << forbidden;
        QTest::newRow("encoded newline") << "tel:+33%0A1" << forbidden;
        QTest::newRow("second plus") << "tel:+33+1" << forbidden;
        // The dialling code turns } into a carriage return, so letting it through would end the
        // modem command early.
        QTest::newRow("enter code") << "tel:+33}1" << forbidden;
        QTest::newRow("letters") << "tel:+33ABC" << forbidden;
        // These are digits for QChar::isDigit, so the parser must accept just 0 to 9.
        QTest::newRow("arabic digits") << QStringLiteral("tel:+33\u0661\u0662") << forbidden;
        QTest::newRow("too many digits") << QStringLiteral("tel:+") + QString(80, u'1') << tooLong;
        // Without its separators this link would be empty. TooLong is expected, so the length has
        // to be judged before they are removed.
        QTest::newRow("huge") << QStringLiteral("tel:") + QString(100000, u'-') << tooLong;
    }

    void refusesWhatIsNotANumber()
    {
        QFETCH(QString, uri);
        QFETCH(int, error);
        const TelLink link = TelLink::parse(uri, m_table, 250);
        QCOMPARE(int(link.error), error);
        // A refused link carries no number, not even the part before the bad character, so there
        // is nothing left to dial by mistake.
        QVERIFY(link.number.isEmpty());
    }
};

ZORVIK_TEST_GUILESS_MAIN(TestTelLink)
#include "tst_tellink.moc"
