#pragma once

#include "data/CDateNaissance.h"

#include <QDialog>

class DateLineEdit;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QSpinBox;

// The birth and feast date editor: type, date, warning with its days before and after,
// annotation. OK refuses an empty or invalid date and overlapping day windows.
class CEditionDateNaissanceDlg : public QDialog
{
    Q_OBJECT
public:
    CEditionDateNaissanceDlg(const CDateNaissance& date, bool editing, QWidget* parent = nullptr);

    const CDateNaissance& record() const { return m_record; }

    QComboBox* typeCombo() const { return m_type; }
    DateLineEdit* dateEdit() const { return m_date; }
    QCheckBox* warnCheck() const { return m_warn; }
    QSpinBox* daysBeforeSpin() const { return m_before; }
    QSpinBox* daysAfterSpin() const { return m_after; }
    QLineEdit* annotationEdit() const { return m_annotation; }

    void accept() override;

private:
    void onTypeChanged();

    CDateNaissance m_record;
    QComboBox* m_type;
    DateLineEdit* m_date;
    QCheckBox* m_warn;
    QSpinBox* m_before;
    QSpinBox* m_after;
    QLineEdit* m_annotation;
};
