/*
 * Presents one caller location in editable fields and passes saving, deleting, confirming and
 * cancelling on to a PredefConfigs member. Closing goes through accept or reject, both overridden
 * so that this member hears of the outcome before the dialog ends.
 */
#pragma once

#include "telephony/PredefConfigs.h"

#include <QDialog>

class CountryTable;
class QComboBox;
class QLineEdit;
class QPushButton;
class SettingsStore;

// "Paramètres téléphoniques": where the caller is, and the named configurations to switch between
// places. Saved and deleted configurations take effect at once; the current location only on OK.
class CParametresTelephoniquesDlg : public QDialog
{
    Q_OBJECT
public:
    // The table serves to fill the country picker during construction; the dialog keeps no
    // reference to it.
    CParametresTelephoniquesDlg(const CountryTable& countries, SettingsStore& settings, QWidget* parent = nullptr);

    QComboBox* configCombo() const { return m_configs; }
    QLineEdit* zoneEdit() const { return m_zone; }
    QComboBox* countryCombo() const { return m_country; }
    QLineEdit* localEdit() const { return m_local; }
    QLineEdit* longDistanceEdit() const { return m_longDistance; }
    QLineEdit* internationalEdit() const { return m_international; }
    QPushButton* saveButton() const { return m_save; }
    QPushButton* deleteButton() const { return m_delete; }

public slots:
    void accept() override;
    void reject() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    CallerLocation fields() const;
    void showLocation(const CallerLocation& location);
    void refillNames(const QString& text);
    void saveConfig();
    void deleteConfig();

    // Held by reference, so the store must outlive the dialog.
    SettingsStore& m_settings;
    PredefConfigs m_predef;
    // The widgets belong to the dialog's Qt object tree, which deletes them; these pointers own
    // nothing.
    QComboBox* m_configs;
    QLineEdit* m_zone;
    QComboBox* m_country;
    QLineEdit* m_local;
    QLineEdit* m_longDistance;
    QLineEdit* m_international;
    QPushButton* m_save;
    QPushButton* m_delete;
};
