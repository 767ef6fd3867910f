#pragma once

#include "messaging/MailMessage.h"
#include "messaging/MailingPlan.h"
#include "messaging/MailingTransportSettings.h"

#include <QDialog>

#include <functional>

class ContactDocument;
class MailingJob;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QSpinBox;
class SettingsStore;

// The electronic mailing: the same message to many contacts' e-mail addresses, in packets of
// recipients, through the transport chosen in the "Envoi" group. The transport works on a
// worker thread; "Pause" acts between two messages, "Annuler" at once. Who has received the
// mailing is recorded beside the settings, and a new run of the same mailing offers to go on
// with those who have not.
class CMailingElectroniqueDlg : public QDialog
{
    Q_OBJECT
public:
    // contacts: the contacts of the main list, in its order.
    CMailingElectroniqueDlg(const ContactDocument& document, const QList<int>& contacts, SettingsStore& settings,
                            QWidget* parent = nullptr);
    ~CMailingElectroniqueDlg() override;

    // Where the SMTP password comes from when the account has a user name; false when the user
    // gave up. The default reads the desktop's secret store and asks when it has none.
    using PasswordSource = std::function<bool(const MailingTransportSettings& settings, QString& password)>;
    void setPasswordSource(PasswordSource source) { m_passwordSource = std::move(source); }

    void addAttachment(const QString& path);
    // A mailing runs: messages are being sent, or the last one is still on its way after "Annuler".
    bool isSending() const;
    int messagesSent() const;

    QListWidget* addressList() const { return m_addresses; }
    QListWidget* recipientList() const { return m_recipients; }
    QListWidget* everyMessageList() const { return m_every; }
    QListWidget* attachmentList() const { return m_attachments; }

public slots:
    void reject() override;

private:
    QPushButton* button(int textId, const char* name);
    QListWidget* list(const char* name);
    void copyTo(QListWidget* target, MailRecipient::Role role);
    void removeSelected(QListWidget* list);
    void selectAddressRows(const QList<int>& rows);
    void chooseAttachment();
    void chooseCaFile();
    void updateTransportFields();
    void showTransport(const MailingTransportSettings& t);
    MailingTransportSettings transportSettings() const;
    QList<MailRecipient> recipientsOf(const QListWidget* list) const;
    void send();
    void messageDone(bool accepted, const QString& error);
    void showRecordError(const QString& reason);
    // The recipients refused so far, as lines to add to a message.
    QString refusedList() const;
    void setSending(bool sending);
    void showProgress();
    void finish();
    bool askPassword(const MailingTransportSettings& settings, QString& password);

    const ContactDocument& m_document;
    SettingsStore& m_settings;
    QList<MailingAddress> m_entries;

    QListWidget* m_addresses;
    QListWidget* m_recipients;
    QListWidget* m_every;
    QListWidget* m_attachments;
    QLineEdit* m_subject;
    QCheckBox* m_receipt;
    QPlainTextEdit* m_body;
    QSpinBox* m_packet;
    QLabel* m_status;
    QProgressBar* m_progress;
    QPushButton* m_send;
    QPushButton* m_close;
    QWidget* m_messagePane;
    QList<QWidget*> m_lockedWhileSending;

    QGroupBox* m_transportGroup;
    QButtonGroup* m_transportKind;
    QLineEdit* m_server;
    QSpinBox* m_port;
    QComboBox* m_security;
    QLineEdit* m_user;
    QLineEdit* m_caFile;
    QLineEdit* m_senderAddress;
    QLineEdit* m_senderName;
    QList<QWidget*> m_smtpFields;
    QList<QWidget*> m_senderFields;

    QListWidget* m_doubleClickTarget;
    MailRecipient::Role m_doubleClickRole = MailRecipient::To;

    bool m_sending = false;
    bool m_pauseRequested = false;
    MailingJob* m_job = nullptr;
    PasswordSource m_passwordSource;
    // The secret store's key of the password in use when it came from the store, and the typed
    // password kept there once the server has taken a message with it.
    QString m_storedPasswordKey;
    QString m_typedPasswordKey;
    QString m_typedPassword;
};
