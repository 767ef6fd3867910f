/*
 * Converts between calendar dates and packed integers that sort in date order.
 */
#include "data/DateNumber.h"

namespace Dates {

DateNumber make(int day, int month, int year)
{
    if (year < 100 || year > 9999 || !QDate::isValid(year, month, day))
        return 0;
    // 15 March 2000 gives 15 + 96 + 1024000 = 1024111.
    return day + 32 * month + 512 * year;
}

DateNumber fromQDate(QDate date)
{
    return date.isValid() ? make(date.day(), date.month(), date.year()) : 0;
}

QDate toQDate(DateNumber n)
{
    if (n <= 0)
        return {};
    return QDate(year(n), month(n), day(n));
}

} // namespace Dates
