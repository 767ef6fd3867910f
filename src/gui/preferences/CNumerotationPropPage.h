/*
 * Declares the dialing page, whose controls show stored values only after the base class's open()
 * has run load, and which save writes back on OK only in that case.
 */
#pragma once

#include "preferences/PreferencePage.h"

class QComboBox;
class QLineEdit;
class QRadioButton;
class QSpinBox;

// "Numérotation": the dialing device and the modem's texts, port, speed and delays.
class CNumerotationPropPage : public PreferencePage
{
    Q_OBJECT
public:
    explicit CNumerotationPropPage(SettingsStore& settings, QWidget* parent = nullptr);

    // device must be 0, 1 or 2; it is the number that save stores for the checked button.
    QRadioButton* deviceButton(int device) const { return m_device[device]; }
    QLineEdit* prefix() const { return m_prefix; }
    QLineEdit* suffix() const { return m_suffix; }
    QLineEdit* cancel() const { return m_cancel; }
    QLineEdit* pause() const { return m_pause; }
    QLineEdit* waitCarrier() const { return m_wait; }
    QComboBox* port() const { return m_port; }
    QComboBox* speed() const { return m_speed; }
    // index must be 0 to 3, in the order of m_delays: delay(1) is the digit delay.
    QSpinBox* delay(int index) const { return m_delays[index]; }

protected:
    void load() override;
    void save() override;

private:
    QRadioButton* m_device[3];
    QLineEdit* m_prefix;
    QLineEdit* m_suffix;
    QLineEdit* m_cancel;
    QLineEdit* m_pause;
    QLineEdit* m_wait;
    QComboBox* m_port;
    QComboBox* m_speed;
    QSpinBox* m_delays[4]; // before, digit, pause, after
};
