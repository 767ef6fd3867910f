/*
 * Converts between the stored date number and the text a user reads or types, with order deciding
 * where day, month and year stand in both directions. text() pads the three parts with zeros and
 * joins them; parse() gathers up to three runs of digits, assigns them by order, completes them
 * from today and range-checks them before making the number. No state is kept between calls.
 */
#include "interchange/DateTextFormat.h"

QString DateTextFormat::text(DateNumber date) const
{
    if (date == 0)
        return {};
    const int d = Dates::day(date);
    const int m = Dates::month(date);
    const int y = Dates::year(date);
    const auto two = [](int v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); };
    const auto four = [](int v) { return QStringLiteral("%1").arg(v, 4, 10, QLatin1Char('0')); };
    switch (order) {
    case 1:
        return two(m) + separator + two(d) + separator + four(y);
    case 2:
        return four(y) + separator + two(m) + separator + two(d);
    default:
        return two(d) + separator + two(m) + separator + four(y);
    }
}

DateNumber DateTextFormat::parse(const QString& text, bool pastFlag, QDate today) const
{
    if (text.isEmpty())
        return 0;
    const QChar sep = separator.isEmpty() ? QChar(u'/') : separator.at(0);
    const auto isSeparator = [sep](QChar c) { return c == u'-' || c == u'.' || c == u'/' || c == sep; };
    if (text.size() == 1 && isSeparator(text.at(0)))
        return Dates::fromQDate(today);

    qint64 numbers[3] = {0, 0, 0};
    int count = 0;
    bool inNumber = false;
    // Other characters are skipped without ending a number, so "1 2" reads as 12.
    for (const QChar c : text) {
        if (c >= u'0' && c <= u'9') {
            if (count >= 3)
                break;
            // Capped so that a long run of digits cannot overflow; it is invalid anyway.
            numbers[count] = std::min<qint64>(numbers[count] * 10 + (c.unicode() - u'0'), 100000);
            inNumber = true;
        } else if (isSeparator(c)) {
            if (count >= 3)
                break;
            ++count;
            inNumber = false;
        }
    }
    // The last part has no separator after it and is counted here: "12/5" leaves the loop with
    // count 1, which becomes 2.
    if (count < 3 && (inNumber || count > 0))
        ++count;
    if (count > 3)
        count = 3;
    if (count == 0)
        return 0;

    qint64 day = 0, month = -1, year = -1;
    if (count == 3) {
        if (order == 1)
            month = numbers[0], day = numbers[1], year = numbers[2];
        else if (order == 2)
            year = numbers[0], month = numbers[1], day = numbers[2];
        else
            day = numbers[0], month = numbers[1], year = numbers[2];
    } else if (count == 2) {
        if (order == 0)
            day = numbers[0], month = numbers[1];
        else
            month = numbers[0], day = numbers[1];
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
    // With today in 2024, a typed 30 becomes 2030, or 1930 when pastFlag is set.
    if (year < 100) {
        year = today.year() - today.year() % 100 + year;
        if (pastFlag && year > today.year())
            year -= 100;
    }
    if (year > 9999)
        return 0;
    return Dates::make(int(day), int(month), int(year));
}
