/*
 * Converts between typed date text and the packed DateNumber, following an order and a separator.
 * Reading collects up to three numbers, assigns them to day, month and year by the order, fills
 * the gaps from today and checks the ranges; writing unpacks the number and joins the padded
 * parts. One shared DateText holds the current settings, with the class defaults until
 * setCurrent() is called.
 */
#include "app/DateText.h"

#include "app/SettingsStore.h"
#include "app/StringTable.h"

namespace {

DateText& currentDates()
{
    static DateText dates;
    return dates;
}

// The leading number of a text, as atoi reads it: 0 when there is none.
int leadingNumber(const QString& text)
{
    const QString trimmed = text.trimmed();
    qsizetype i = 0;
    bool negative = false;
    if (i < trimmed.size() && (trimmed[i] == u'-' || trimmed[i] == u'+'))
        negative = trimmed[i++] == u'-';
    qint64 value = 0;
    // The cap keeps a long run of digits from overflowing.
    for (; i < trimmed.size() && trimmed[i] >= u'0' && trimmed[i] <= u'9'; ++i)
        value = qMin<qint64>(value * 10 + (trimmed[i].unicode() - u'0'), 1000000);
    return static_cast<int>(negative ? -value : value);
}

QString padded(int value, int digits)
{
    // As "%.02d" and "%.04d": at least that many digits, a sign before them.
    const QString number = QString::number(qAbs(qint64(value))).rightJustified(digits, u'0');
    return value < 0 ? u'-' + number : number;
}

} // namespace

DateText DateText::fromSettings(const SettingsStore& settings)
{
    DateText dates;
    dates.separator = settings.setting(QStringLiteral("SeparatorDates"), StringTable::text(53));
    // The order is stored as a number, so the default text has to be parsed first.
    dates.order = settings.setting(QStringLiteral("FormatDates"), leadingNumber(StringTable::text(54)));
    return dates;
}

DateNumber DateText::dateFromText(const QString& text, bool past, QDate today) const
{
    if (text.isEmpty())
        return 0;
    // Only the first character of the user's separator splits numbers; '-', '.' and '/' do so
    // under any settings.
    const QChar first = separator.isEmpty() ? QChar() : separator.front();
    auto isSeparator = [&](QChar c) {
        return c == u'-' || c == u'.' || c == u'/' || (!separator.isEmpty() && c == first);
    };
    // A lone separator is a shortcut for today.
    if (text.size() == 1 && isSeparator(text.front()))
        return Dates::fromQDate(today);

    // Numbers larger than any date part are kept just above the limits, so they stay invalid
    // without overflowing.
    qint64 numbers[3] = {0, 0, 0};
    int count = 1;
    for (QChar c : text) {
        if (c >= u'0' && c <= u'9') {
            qint64& n = numbers[count - 1];
            n = qMin<qint64>(n * 10 + (c.unicode() - u'0'), 100000);
        } else if (isSeparator(c)) {
            // A third separator ends the reading. Characters that are neither digit nor separator
            // are skipped, so "1a2" reads as 12.
            if (count == 3)
                break;
            ++count;
        }
    }

    qint64 day = 0;
    qint64 month = -1; // missing
    qint64 year = -1;
    if (count == 3) {
        switch (order) {
        case MonthDayYear: month = numbers[0]; day = numbers[1]; year = numbers[2]; break;
        case YearMonthDay: year = numbers[0]; month = numbers[1]; day = numbers[2]; break;
        default: day = numbers[0]; month = numbers[1]; year = numbers[2]; break;
        }
    } else if (count == 2) {
        // With two numbers the year is the one left out, so year-month-day also reads them as
        // month, day.
        if (order == MonthDayYear || order == YearMonthDay) {
            month = numbers[0];
            day = numbers[1];
        } else {
            day = numbers[0];
            month = numbers[1];
        }
    } else {
        day = numbers[0];
    }

    if (day < 1 || day > 31)
        return 0;
    if (month < 0)
        month = today.month();
    if (month < 1 || month > 12)
        return 0;
    if (year < 0)
        year = today.year();
    // With today in 2024, "85" first becomes 2085; the past flag then brings it back to 1985.
    if (year < 100) {
        year += today.year() - today.year() % 100;
        if (past && year > today.year())
            year -= 100;
    }
    if (year > 9999)
        return 0;
    return Dates::make(static_cast<int>(day), static_cast<int>(month), static_cast<int>(year));
}

QString DateText::textFromDate(DateNumber n) const
{
    if (n == 0)
        return {};
    // The day takes the low 5 bits, the month the next 4 and the year the 14 above. 15 March 2024
    // is 2024 * 512 + 3 * 32 + 15 = 1036399.
    const int day = n % 32;
    const int month = (n / 32) % 16;
    const int year = (n / 512) % 16384;
    switch (order) {
    case MonthDayYear: return padded(month, 2) + separator + padded(day, 2) + separator + padded(year, 4);
    case YearMonthDay: return padded(year, 4) + separator + padded(month, 2) + separator + padded(day, 2);
    default: return padded(day, 2) + separator + padded(month, 2) + separator + padded(year, 4);
    }
}

const DateText& DateText::current()
{
    return currentDates();
}

void DateText::setCurrent(const DateText& dates)
{
    currentDates() = dates;
}
