#pragma once

#include "data/DateNumber.h"

#include <QLineEdit>

// A date field: when it loses the focus its text is parsed and shown again in normal form. The
// parsed number is kept, so a feast shown as day and month still carries the year typed.
class DateLineEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit DateLineEdit(bool pastMode, QWidget* parent = nullptr);

    void setDate(DateNumber date);
    // The date of the text as it stands (0 when empty or invalid).
    DateNumber date() const;
    void setDayAndMonthOnly(bool on);
    // Parses the text and shows it again in normal form.
    void normalize();

protected:
    void focusOutEvent(QFocusEvent* event) override;

private:
    void show(DateNumber date);

    bool m_pastMode;
    bool m_dayAndMonthOnly = false;
    DateNumber m_date = 0;
    QString m_shownText; // what show() wrote for m_date
};
