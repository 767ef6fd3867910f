/*
 * Keeps a date beside the text that shows it, and parses the text only once it differs from what
 * was shown.
 */
#include "common/DateLineEdit.h"

#include "common/DateFields.h"

DateLineEdit::DateLineEdit(bool pastMode, QWidget* parent)
    : QLineEdit(parent)
    , m_pastMode(pastMode)
{
}

void DateLineEdit::setDate(DateNumber date)
{
    show(date);
}

DateNumber DateLineEdit::date() const
{
    // Parsing unchanged text would lose the year of a feast shown as day and month.
    if (text() == m_shownText)
        return m_date;
    return DateFields::parse(text(), m_pastMode);
}

void DateLineEdit::setDayAndMonthOnly(bool on)
{
    m_dayAndMonthOnly = on;
    normalize();
}

void DateLineEdit::normalize()
{
    show(date());
}

void DateLineEdit::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    normalize();
}

void DateLineEdit::show(DateNumber date)
{
    m_date = date;
    m_shownText = DateFields::text(date, m_dayAndMonthOnly);
    setText(m_shownText);
}
