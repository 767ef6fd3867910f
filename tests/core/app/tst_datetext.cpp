/*
 * Checks the two directions between typed dates and stored ones: dateFromText reads loose input,
 * textFromDate writes the full form. Both depend on the order (0 day first, 1 month first, 2 year
 * first) and on the separator set in the DateText object. Each direction has its table of rows,
 * and the writing test also reads its own result back where that is possible. The expected dates
 * of the first table go through Dates::fromQDate, because the code under test works with the
 * stored integer form and not with QDate.
 */
#include "app/DateText.h"

#include <QTest>
#include "TestMain.h"

namespace {

// Reading takes the current day as an argument, so a fixed one keeps the results the same on
// whatever day the tests run. Missing parts are filled from it: "5" becomes 5 June 2003 and "5/3"
// becomes 5 March 2003.
const QDate kToday(2003, 6, 18);

} // namespace

class TestDateText : public QObject
{
    Q_OBJECT
private slots:
    void dateFromText_data()
    {
        QTest::addColumn<int>("order");
        QTest::addColumn<QString>("separator");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("past");
        QTest::addColumn<QDate>("expected");
        const QString slash = QStringLiteral("/");
        // A default QDate is invalid and stands for input that gives no date.
        const QDate none;
        QTest::newRow("empty") << 0 << slash << QString() << false << none;
        QTest::newRow("day and month") << 0 << slash << QStringLiteral("5/3") << false << QDate(2003, 3, 5);
        QTest::newRow("day alone") << 0 << slash << QStringLiteral("5") << false << QDate(2003, 6, 5);
        QTest::newRow("dots, short year") << 0 << slash << QStringLiteral("5.3.03") << false << QDate(2003, 3, 5);
        // The past flag moves a short year back a century when the date would lie after today: 10
        // would be 2010, so it becomes 1910. The year 03 gives 5 March 2003, before 18 June 2003,
        // and stays.
        QTest::newRow("past flag, 10") << 0 << slash << QStringLiteral("5/3/10") << true << QDate(1910, 3, 5);
        QTest::newRow("no past flag, 10") << 0 << slash << QStringLiteral("5/3/10") << false << QDate(2010, 3, 5);
        QTest::newRow("past flag, this year") << 0 << slash << QStringLiteral("5/3/03") << true << QDate(2003, 3, 5);
        QTest::newRow("past flag, 99") << 0 << slash << QStringLiteral("1-1-99") << true << QDate(1999, 1, 1);
        QTest::newRow("day 32") << 0 << slash << QStringLiteral("32/1/2003") << false << none;
        QTest::newRow("day 0") << 0 << slash << QStringLiteral("0/1/2003") << false << none;
        QTest::newRow("month 13") << 0 << slash << QStringLiteral("1/13/2003") << false << none;
        QTest::newRow("31 April") << 0 << slash << QStringLiteral("31/4/2003") << false << none;
        QTest::newRow("29 February leap") << 0 << slash << QStringLiteral("29/2/2004") << false << QDate(2004, 2, 29);
        QTest::newRow("29 February") << 0 << slash << QStringLiteral("29/2/2003") << false << none;
        // A separator with no number at all is a shortcut for today, whereas empty text gives no
        // date.
        QTest::newRow("slash alone") << 0 << slash << QStringLiteral("/") << false << kToday;
        QTest::newRow("dash alone") << 0 << slash << QStringLiteral("-") << false << kToday;
        QTest::newRow("dot alone") << 0 << slash << QStringLiteral(".") << false << kToday;
        QTest::newRow("own separator alone") << 0 << QStringLiteral("_") << QStringLiteral("_") << false << kToday;
        QTest::newRow("own separator") << 0 << QStringLiteral("_") << QStringLiteral("5_3_2001") << false
                                       << QDate(2001, 3, 5);
        // Characters that are neither digits nor separators are skipped, so this text is read as
        // 5/3/2001.
        QTest::newRow("other characters ignored") << 0 << slash << QStringLiteral(" 5 mars/3x/2001") << false
                                                  << QDate(2001, 3, 5);
        QTest::newRow("letter alone") << 0 << slash << QStringLiteral("a") << false << none;
        // Not the same as "5" alone: the separator announces a second number, and without it the
        // text is refused.
        QTest::newRow("trailing separator") << 0 << slash << QStringLiteral("5/") << false << none;
        QTest::newRow("fourth number ignored") << 0 << slash << QStringLiteral("5/3/2001/7") << false
                                               << QDate(2001, 3, 5);
        // Twenty nines exceed even a 64-bit integer, so the number must be refused and not wrapped
        // into some other year.
        QTest::newRow("huge number") << 0 << slash << QStringLiteral("5/3/99999999999999999999") << false << none;
        // Three digits are taken as the year itself; only short years such as 0, 03 or 10 get a
        // century added.
        QTest::newRow("year 100") << 0 << slash << QStringLiteral("1/1/100") << false << QDate(100, 1, 1);
        QTest::newRow("year 0") << 0 << slash << QStringLiteral("1/1/0") << false << QDate(2000, 1, 1);
        QTest::newRow("month first") << 1 << slash << QStringLiteral("3/5/2001") << false << QDate(2001, 3, 5);
        QTest::newRow("month first, two") << 1 << slash << QStringLiteral("3/5") << false << QDate(2003, 3, 5);
        QTest::newRow("year first") << 2 << slash << QStringLiteral("2001/3/5") << false << QDate(2001, 3, 5);
        // With two numbers the year is the missing part, so year first leaves month then day: 3/5
        // is 5 March.
        QTest::newRow("year first, two") << 2 << slash << QStringLiteral("3/5") << false << QDate(2003, 3, 5);
        QTest::newRow("year first, one") << 2 << slash << QStringLiteral("5") << false << QDate(2003, 6, 5);
    }

    void dateFromText()
    {
        QFETCH(int, order);
        QFETCH(QString, separator);
        QFETCH(QString, text);
        QFETCH(bool, past);
        QFETCH(QDate, expected);
        DateText dates;
        dates.order = order;
        dates.separator = separator;
        QCOMPARE(dates.dateFromText(text, past, kToday), Dates::fromQDate(expected));
    }

    void textFromDate_data()
    {
        QTest::addColumn<int>("order");
        QTest::addColumn<QString>("separator");
        QTest::addColumn<int>("date");
        QTest::addColumn<QString>("expected");
        const int march5 = Dates::make(5, 3, 2003);
        QTest::newRow("zero") << 0 << QStringLiteral("/") << 0 << QString();
        QTest::newRow("day first") << 0 << QStringLiteral("/") << march5 << QStringLiteral("05/03/2003");
        QTest::newRow("month first") << 1 << QStringLiteral("/") << march5 << QStringLiteral("03/05/2003");
        QTest::newRow("year first") << 2 << QStringLiteral("-") << march5 << QStringLiteral("2003-03-05");
        QTest::newRow("long separator") << 0 << QStringLiteral(" . ") << march5 << QStringLiteral("05 . 03 . 2003");
        // The year is padded to four digits; read back, 0150 has to give the year 150 again.
        QTest::newRow("year 150") << 0 << QStringLiteral("/") << Dates::make(1, 12, 150) << QStringLiteral("01/12/0150");
        // An order outside 0 to 2 is written day first.
        QTest::newRow("unknown order") << 7 << QStringLiteral("/") << march5 << QStringLiteral("05/03/2003");
    }

    void textFromDate()
    {
        QFETCH(int, order);
        QFETCH(QString, separator);
        QFETCH(int, date);
        QFETCH(QString, expected);
        DateText dates;
        dates.order = order;
        dates.separator = separator;
        QCOMPARE(dates.textFromDate(date), expected);
        // Reads the written text back. Date 0 is left out because its text is empty, and so are
        // the unknown order and the separator of several characters, for which no way back is
        // claimed.
        if (date != 0 && order <= 2 && separator.size() == 1)
            QCOMPARE(dates.dateFromText(expected, false, kToday), date);
    }
};

ZORVIK_TEST_GUILESS_MAIN(TestDateText)
#include "tst_datetext.moc"
