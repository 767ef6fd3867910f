#pragma once

#include <QDate>
#include <QtGlobal>

// A date packed into one integer: day + 32 x month + 512 x year; 0 means no date.
using DateNumber = qint32;

namespace Dates {

// 0 unless day, month and year form a real calendar date of the years 100 to 9999.
DateNumber make(int day, int month, int year);
inline int day(DateNumber n) { return n % 32; }
inline int month(DateNumber n) { return (n / 32) % 16; }
inline int year(DateNumber n) { return (n / 512) % 16384; }
DateNumber fromQDate(QDate date);
// An invalid QDate for 0 or for a number that is no real date.
QDate toQDate(DateNumber n);

} // namespace Dates
