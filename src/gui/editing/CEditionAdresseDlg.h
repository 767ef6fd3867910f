/*
 * Offers a dialog that copies an address, shows it in widgets and writes it back on OK. Until then
 * address() still returns the values passed in, so the caller should read it only after the dialog
 * is accepted. The accessors hand out the live widgets, which belong to the dialog.
 */
#pragma once

#include "data/CAdresse.h"

#include <QDialog>

class CountryTable;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;

// The address editor (postal, e-mail or web address). The first-line suggestions come from the
// contact's civility, first name and name as the caller gives them. address() is the result.
class CEditionAdresseDlg : public QDialog
{
    Q_OBJECT
public:
    // Passed separately from the address so that the caller can give names still being typed, not
    // yet stored in the contact.
    struct Owner
    {
        QString civility;
        QString firstName;
        QString name;
    };

    CEditionAdresseDlg(const CAdresse& address, bool editing, const Owner& owner, const CountryTable* countries,
                       const QStringList& envelopeFormats, QWidget* parent = nullptr);

    const CAdresse& address() const { return m_address; }

    QComboBox* typeCombo() const { return m_type; }
    QLabel* firstLineLabel() const { return m_firstLineLabel; }
    QComboBox* firstLineCombo() const { return m_firstLine; }
    QPlainTextEdit* textEdit() const { return m_text; }
    QLineEdit* annotationEdit() const { return m_annotation; }
    QComboBox* countryCombo() const { return m_country; }
    QComboBox* countryAtEndCombo() const { return m_countryAtEnd; }
    QComboBox* envelopeCombo() const { return m_envelope; }
    QCheckBox* printCheck() const { return m_print; }
    QCheckBox* htmlCheck() const { return m_html; }

    void accept() override;

private:
    // Opens or closes fields and sets the first-line label for the current type.
    void onTypeChanged();

    CAdresse m_address;
    QComboBox* m_type;
    QLabel* m_firstLineLabel;
    QComboBox* m_firstLine;
    QPlainTextEdit* m_text;
    QLineEdit* m_annotation;
    QComboBox* m_country;
    QComboBox* m_countryAtEnd;
    QComboBox* m_envelope;
    QCheckBox* m_print;
    QCheckBox* m_html;
};
