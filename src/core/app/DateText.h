#pragma once

#include "data/DateNumber.h"

#include <QDate>
#include <QString>

class SettingsStore;

// The text form of dates in every date field: the numbers in the user's order, joined by the
// user's separator.
class DateText
{
public:
    enum Order { DayMonthYear = 0, MonthDayYear = 1, YearMonthDay = 2 };

    QString separator = QStringLiteral("/");
    int order = DayMonthYear;

    // "SeparatorDates" and "FormatDates" of "Settings", defaulting to texts 53 and 54.
    static DateText fromSettings(const SettingsStore& settings);

    // The date the text gives, 0 when it is empty or no valid date. Numbers left out are taken
    // from today; a two-digit year falls in today's century, or in the one before when the past
    // flag is set and the year would lie after today's year.
    DateNumber dateFromText(const QString& text, bool past, QDate today = QDate::currentDate()) const;
    // "" for 0; else the day and month on two digits and the year on four, in the user's order.
    QString textFromDate(DateNumber n) const;

    // The date settings the program read at start-up.
    static const DateText& current();
    static void setCurrent(const DateText& dates);
};
