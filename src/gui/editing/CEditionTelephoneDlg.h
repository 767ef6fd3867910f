#pragma once

#include "data/CTelephone.h"

#include <QDialog>

class CountryTable;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The phone editor: type, "Appel vers", number, zone (or, for type 8, the command to run),
// country and numbering rule, print flag. Works on a copy; phone() is the result after OK.
class CEditionTelephoneDlg : public QDialog
{
    Q_OBJECT
public:
    CEditionTelephoneDlg(const CTelephone& phone, bool editing, const CountryTable* countries,
                         QWidget* parent = nullptr);

    const CTelephone& phone() const { return m_phone; }

    QComboBox* typeCombo() const { return m_type; }
    QLineEdit* annotationEdit() const { return m_annotation; }
    QLineEdit* numberEdit() const { return m_number; }
    QLineEdit* zoneEdit() const { return m_zone; }
    QLabel* zoneLabel() const { return m_zoneLabel; }
    QPushButton* browseButton() const { return m_browse; }
    QComboBox* countryCombo() const { return m_country; }
    QComboBox* numberingCombo() const { return m_numbering; }
    QCheckBox* printCheck() const { return m_print; }

    void accept() override;

private:
    void onTypeChanged();
    void browse();

    CTelephone m_phone;
    QComboBox* m_type;
    QLineEdit* m_annotation;
    QLineEdit* m_number;
    QLabel* m_zoneLabel;
    QLineEdit* m_zone;
    QPushButton* m_browse;
    QComboBox* m_country;
    QComboBox* m_numbering;
    QCheckBox* m_print;
};
