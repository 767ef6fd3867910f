#pragma once

#include "data/CAlarme.h"

#include <QDialog>

class DateLineEdit;
class QLineEdit;

// The alarm editor: a date (no bias towards the past) and a reason. OK refuses a missing date.
class CEditionAlarmeDlg : public QDialog
{
    Q_OBJECT
public:
    CEditionAlarmeDlg(const CAlarme& alarm, bool editing, QWidget* parent = nullptr);

    const CAlarme& alarm() const { return m_alarm; }
    DateLineEdit* dateEdit() const { return m_date; }
    QLineEdit* reasonEdit() const { return m_reason; }

    void accept() override;

private:
    CAlarme m_alarm;
    DateLineEdit* m_date;
    QLineEdit* m_reason;
};
