#pragma once

#include "telephony/DialSession.h"

#include <QDialog>
#include <memory>
#include <optional>

class CountryTable;
class ModemPort;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class SettingsStore;
class TonePlayer;

// The phone to call, as the call commands and `tel:` links hand it over.
struct CallRequest
{
    bool manual = false; // the manual call stays open for another call after hanging up
    QString number;
    QString zone;
    qint32 countryId = 0;
    int rule = 0;
    QString extension; // dialled after a pause once the number is through (a `tel:` link's ";ext=")
};

// Where the dialog dials: a real modem and sound card by default, fakes or a pseudo-terminal
// in tests.
struct DialDevices
{
    ModemPort* modem = nullptr;
    TonePlayer* tones = nullptr;
};

// "Appel téléphonique": shows the number composed from where the caller is and dials it on the
// device of the settings, counting down to the automatic hang-up.
class CAppelTelephoniqueDlg : public QDialog
{
    Q_OBJECT
public:
    // Without devices the dialog opens the serial port of the settings and the sound output.
    CAppelTelephoniqueDlg(const CallRequest& request, const CountryTable& countries, SettingsStore& settings,
                          QWidget* parent = nullptr, DialDevices devices = {});
    ~CAppelTelephoniqueDlg() override;

    QString composedNumber() const;
    bool isCalling() const;
    // Another phone to call in this dialog (a `tel:` link that arrived while it is open): its
    // fields take the new number at once, or when the call in progress ends.
    void takeRequest(const CallRequest& request);
    // The session ticks on its own 50 ms timer; tests tick it themselves.
    DialSession& session() { return *m_session; }

    QComboBox* countryCombo() const { return m_country; }
    QLineEdit* zoneEdit() const { return m_zone; }
    QLineEdit* numberEdit() const { return m_number; }
    QComboBox* numberingCombo() const { return m_numbering; }
    QPushButton* callButton() const { return m_call; }
    QPushButton* cancelButton() const { return m_cancel; }
    QLineEdit* countdownField() const { return m_countdown; }
    QLineEdit* extensionField() const { return m_extension; }

public slots:
    void startCall();
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void recompose();
    void fill(const CallRequest& request);
    void setCalling(bool calling);
    void onFinished();

    CallRequest m_request;
    const CountryTable& m_countries;
    SettingsStore& m_settings;
    std::unique_ptr<ModemPort> m_ownModem;
    std::unique_ptr<TonePlayer> m_ownTones;
    std::unique_ptr<DialSession> m_session;
    int m_device = 2;
    bool m_startedOnce = false;
    std::optional<CallRequest> m_waiting; // arrived during a call

    QComboBox* m_country;
    QLineEdit* m_zone;
    QLineEdit* m_number;
    QComboBox* m_numbering;
    QLineEdit* m_composed;
    QLabel* m_extensionLabel;
    QLineEdit* m_extension;
    QPushButton* m_call;
    QPushButton* m_cancel;
    QProgressBar* m_animation;
    QLabel* m_countdownLabel;
    QLineEdit* m_countdown;
    QLabel* m_secondsLabel;
};
