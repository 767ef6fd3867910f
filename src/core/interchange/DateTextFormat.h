#pragma once

#include "data/DateNumber.h"

#include <QDate>
#include <QString>

// The user's text form of dates: order 0 day/month/year, 1 month/day/year, 2 year/month/day,
// with the chosen separator ("FormatDates", "SeparatorDates").
struct DateTextFormat
{
    int order = 0;
    QString separator = QStringLiteral("/");

    QString text(DateNumber date) const;
    // 0 for an empty or invalid text; today fills a missing month or year; two-digit years fall
    // in the current century, or the previous one when pastFlag is set and the date would lie
    // in a later year.
    DateNumber parse(const QString& text, bool pastFlag, QDate today = QDate::currentDate()) const;
};
