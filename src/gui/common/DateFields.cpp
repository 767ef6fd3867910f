/*
 * Turns dates into text and back through whatever DateText::current() returns at each call,
 * keeping no settings here.
 */
#include "common/DateFields.h"

#include "app/DateText.h"

namespace DateFields {

QString text(DateNumber date, bool dayAndMonthOnly)
{
    const QString full = DateText::current().textFromDate(date);
    return dayAndMonthOnly ? full.left(5) : full;
}

DateNumber parse(const QString& text, bool pastMode)
{
    return DateText::current().dateFromText(text, pastMode);
}

} // namespace DateFields
