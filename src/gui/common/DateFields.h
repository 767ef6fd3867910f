#pragma once

#include "data/DateNumber.h"

#include <QString>

// Dates as the user writes them, in the date settings the program currently uses.
namespace DateFields {

// The text of a date; feasts show day and month only (the first five characters).
QString text(DateNumber date, bool dayAndMonthOnly = false);
DateNumber parse(const QString& text, bool pastMode);

} // namespace DateFields
