/*
 * Declares a preferences page that keeps pointers to its input widgets, fills them in load() and
 * reads them back in save(). The accessors hand out those same widgets, so a change made through
 * them is what save() stores.
 */
#pragma once

#include "editing/DefaultPictures.h"
#include "preferences/PreferencePage.h"

class CountryTable;
class QCheckBox;
class QComboBox;
class QLineEdit;

// "Défauts": the starting values of a new phone, address or contact.
class CDefautsPropPage : public PreferencePage
{
    Q_OBJECT
public:
    CDefautsPropPage(SettingsStore& settings, const CountryTable& countries, QWidget* parent = nullptr);

    QLineEdit* zone() const { return m_zone; }
    QComboBox* phoneCountry() const { return m_phoneCountry; }
    QComboBox* numbering() const { return m_numbering; }
    QCheckBox* phonePrint() const { return m_phonePrint; }
    QComboBox* photo() const { return m_photo; }
    QComboBox* addressCountry() const { return m_addressCountry; }
    QComboBox* countryAtEnd() const { return m_countryAtEnd; }
    QComboBox* envelope() const { return m_envelope; }
    QCheckBox* addressPrint() const { return m_addressPrint; }
    QCheckBox* html() const { return m_html; }
    QLineEdit* civilities() const { return m_civilities; }

protected:
    void load() override;
    void save() override;

private:
    // Held by reference: the table must outlive the page, because load() fills both country lists
    // from it.
    const CountryTable& m_countries;
    // Assigned in load() and used again in save(), so load() has to run first.
    DefaultPictures m_pictures;
    QLineEdit* m_zone;
    QComboBox* m_phoneCountry;
    QComboBox* m_numbering;
    QCheckBox* m_phonePrint;
    QComboBox* m_photo;
    QComboBox* m_addressCountry;
    QComboBox* m_countryAtEnd;
    QComboBox* m_envelope;
    QCheckBox* m_addressPrint;
    QCheckBox* m_html;
    QLineEdit* m_civilities;
};
