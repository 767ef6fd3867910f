// The cell texts of the main window's lists, without a window.
#include "app/DateText.h"
#include "data/CAbonne.h"
#include "lists/ListRows.h"
#include "telephony/CountryTable.h"

#include <QtTest>
#include "TestMain.h"

// Each test fills a CAbonne in memory, hands it to ListRows and compares the returned strings by
// column position. Column 0 is empty in the rows compared whole, so the visible values start at
// index 1. Changing the column order in ListRows means changing the indexes here.
class TestListRows : public QObject
{
    Q_OBJECT

private:
    // A fixed present keeps the alarm results the same on whatever day the tests run: 1 June 2024
    // lies before it, 1 January 2025 after it.
    const QDateTime m_now{QDate(2024, 6, 15), QTime(10, 0)};

    // Holds a single country, so id 33 resolves to a name and any other id tests the unknown case.
    static CountryTable france()
    {
        CountryTable table;
        CCountry country;
        country.ID = 33;
        country.Name = QStringLiteral("France");
        table.countries.append(country);
        return table;
    }

private slots:
    void contactRow()
    {
        CAbonne c;
        c.name = QStringLiteral("Moreau");
        c.firstName = QStringLiteral("Sophie");
        c.annotation = QStringLiteral("cousine");
        c.profession = QStringLiteral("Avocate");
        c.company = QStringLiteral("Cabinet M");
        c.service = QStringLiteral("Droit");
        c.civility = QStringLiteral("Mme");
        c.printFlag = 1;
        // Comparing the whole list also fixes the number of columns. The name comes before the
        // first name in one cell, and the print flag fills column 1.
        QCOMPARE(ListRows::contact(c, false, m_now),
                 (QStringList{QString(), QStringLiteral("1"), QStringLiteral("Moreau Sophie"), QStringLiteral("cousine"),
                              QStringLiteral("Avocate"), QStringLiteral("Cabinet M"), QStringLiteral("Droit"),
                              QStringLiteral("Mme")}));
        QCOMPARE(ListRows::annotationLine(c), QStringLiteral("( cousine )"));
        // Without an annotation the line must be empty, not a pair of brackets around nothing.
        c.annotation.clear();
        QCOMPARE(ListRows::annotationLine(c), QString());
    }

    // In the alarm view the first column shows the reminder status instead of the print flag.
    void contactPictureInTheAlarmView()
    {
        CAbonne c;
        c.printFlag = 1;
        CAlarme due;
        due.date = Dates::fromQDate(QDate(2024, 6, 1));
        c.alarms.append(due);
        const int picture = ListRows::contactPicture(c, true, m_now);
        // The print flag is 1, so a picture above 1 proves that the value comes from the due alarm
        // and not from the flag.
        QVERIFY(picture > 1);
        QCOMPARE(ListRows::contact(c, true, m_now).value(1), QString::number(picture));
        // The same contact outside the alarm view gives its print flag again, although the alarm
        // is still due.
        QCOMPARE(ListRows::contactPicture(c, false, m_now), 1);
    }

    void phoneRow()
    {
        CAbonne c;
        CTelephone t;
        // Type 3, print flag 1 and numbering rule 2 differ, so swapping any two of these columns
        // fails the comparison.
        t.type = 3;
        t.printFlag = 1;
        t.numberingRule = 2;
        t.annotation = QStringLiteral("Bureau");
        t.number = QStringLiteral("0145678900");
        t.zone = QStringLiteral("1");
        t.countryId = 33;
        c.phones.append(t);
        const auto rows = ListRows::phones(c, france());
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0], (QStringList{QString(), QStringLiteral("3"), QStringLiteral("1"), QStringLiteral("2"),
                                       QStringLiteral("Bureau"), QStringLiteral("0145678900"), QStringLiteral("1"),
                                       QStringLiteral("France")}));
        c.phones[0].countryId = 44; // not in the table
        // An id missing from the table leaves the country cell empty; the row itself is still
        // produced.
        QCOMPARE(ListRows::phones(c, france())[0].value(7), QString());
    }

    void addressLine_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("symbolise");
        QTest::addColumn<QString>("shown");
        // The CR LF pair becomes two characters in both modes: a pilcrow and a space, or two
        // spaces.
        QTest::newRow("pilcrow") << QStringLiteral("1 rue\r\nParis") << true << QStringLiteral("1 rue\u00B6 Paris");
        QTest::newRow("spaces") << QStringLiteral("1 rue\r\nParis") << false << QStringLiteral("1 rue  Paris");
        QTest::newRow("one line") << QStringLiteral("1 rue") << true << QStringLiteral("1 rue");
    }
    void addressLine()
    {
        QFETCH(QString, text);
        QFETCH(bool, symbolise);
        QFETCH(QString, shown);
        QCOMPARE(ListRows::addressLine(text, symbolise), shown);
    }

    // For the postal, work and home rows the picture follows countryAtEnd: 2 for capitals, 1 for
    // as written, 0 for a value such as 7 that is no known mode. For an e-mail the HTML flag
    // decides between 3 and 0. A web page gives 0 even with both fields set.
    void countryPicture_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("countryAtEnd");
        QTest::addColumn<bool>("html");
        QTest::addColumn<int>("picture");
        QTest::newRow("postal, capitals") << int(CAdresse::Postal) << int(CAdresse::Capitals) << false << 2;
        QTest::newRow("work, as written") << int(CAdresse::Work) << int(CAdresse::AsWritten) << false << 1;
        QTest::newRow("postal, unknown mode") << int(CAdresse::Home) << 7 << false << 0;
        QTest::newRow("e-mail with HTML") << int(CAdresse::Email) << 0 << true << 3;
        QTest::newRow("e-mail without HTML") << int(CAdresse::Email) << 0 << false << 0;
        QTest::newRow("web page") << int(CAdresse::Web) << 2 << true << 0;
    }
    void countryPicture()
    {
        QFETCH(int, type);
        QFETCH(int, countryAtEnd);
        QFETCH(bool, html);
        QFETCH(int, picture);
        CAdresse a;
        // The data columns are plain ints, so the values are cast back to the field types here.
        a.type = CAdresse::Type(type);
        a.countryAtEnd = quint16(countryAtEnd);
        a.htmlFlag = html;
        QCOMPARE(ListRows::countryPicture(a), picture);
    }

    void addressRow()
    {
        CAbonne c;
        CAdresse a;
        a.type = CAdresse::Home;
        a.firstLine = QStringLiteral("Maison");
        a.text = QStringLiteral("2 place\r\nLyon");
        a.countryId = 33;
        c.addresses.append(a);
        // The last argument turns on the pilcrow for line breaks, as symbolise does in
        // addressLine.
        const auto rows = ListRows::addresses(c, france(), true);
        QCOMPARE(rows[0], (QStringList{QString(), QStringLiteral("1"), QStringLiteral("0"), QStringLiteral("0"),
                                       QStringLiteral("Maison"), QStringLiteral("2 place\u00B6 Lyon"),
                                       QStringLiteral("France")}));
    }

    // A feast has no year: only the day and month are shown.
    void dateRows()
    {
        CAbonne c;
        CDateNaissance birth;
        birth.type = CDateNaissance::Birth;
        birth.date = Dates::fromQDate(QDate(1980, 3, 2));
        birth.daysBefore = 3;
        birth.daysAfter = 1;
        birth.annotation = QStringLiteral("anniversaire");
        // Copied from the birth date, so the two rows can differ only through the type and the
        // warning flag.
        CDateNaissance feast = birth;
        feast.type = CDateNaissance::Feast;
        feast.warnFlag = 1;
        c.dates = {birth, feast};
        const auto rows = ListRows::dates(c, m_now.date());
        QCOMPARE(rows.size(), 2);
        const QString full = DateText::current().textFromDate(birth.date);
        QCOMPARE(rows[0].value(3), full);
        // Relies on the current date format putting day and month in the first five characters: a
        // text like 02/03/1980 would be cut to 02/03.
        QCOMPARE(rows[1].value(3), full.left(5));
        QCOMPARE(rows[0].value(4), QStringLiteral("0"));
        QCOMPARE(rows[1].value(4), QStringLiteral("1"));
        // Days before come first, then days after: 3 and 1 give "3 - 1".
        QCOMPARE(rows[0].value(5), QStringLiteral("3 - 1"));
        QCOMPARE(rows[0].value(6), QStringLiteral("anniversaire"));
    }

    void alarmRows()
    {
        CAbonne c;
        CAlarme past;
        past.date = Dates::fromQDate(QDate(2024, 6, 1));
        past.reason = QStringLiteral("Relancer");
        // Shares the reason with the past alarm; only the date differs, so only the date can
        // change the status.
        CAlarme future = past;
        future.date = Dates::fromQDate(QDate(2025, 1, 1));
        c.alarms = {past, future};
        const auto rows = ListRows::alarms(c, m_now);
        // Only a status other than 0 is required for the past alarm, whereas the future one must
        // show exactly 0.
        QVERIFY(rows[0].value(1) != QStringLiteral("0"));
        QCOMPARE(rows[1].value(1), QStringLiteral("0"));
        QCOMPARE(rows[0].value(3), QStringLiteral("Relancer"));
        QCOMPARE(rows[1].value(2), DateText::current().textFromDate(future.date));
    }
};

// The moc include has to stay below the class, because it holds the generated code for a Q_OBJECT
// class declared in a .cpp file.
ZORVIK_TEST_GUILESS_MAIN(TestListRows)
#include "tst_listrows.moc"
