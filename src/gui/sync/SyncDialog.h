#pragma once

#include "interchange/VcardImportContext.h"

#include <QDialog>
#include <QUrl>

class ContactFileSync;
class CountryTable;
class QCheckBox;
class QDialogButtonBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class SettingsStore;

// "Synchroniser": the CardDAV settings of one contact file and the sync itself. The sync runs on
// the event loop (Qt Network), so the window keeps answering; the summary, or what failed, is
// shown in the dialog at the end. The password is kept only in the desktop's keyring.
class SyncDialog : public QDialog
{
    Q_OBJECT

public:
    SyncDialog(const QString& contactFile, SettingsStore& settings, VcardImportContext context,
               QWidget* parent = nullptr);
    ~SyncDialog() override;

    // The settings section of a contact file's sync settings.
    static QString settingsSection(const QString& contactFile);

    // The countries that tell two phone numbers are one; the table must outlive the dialog.
    void setCountries(const CountryTable* table, qint32 homeCountryId)
    {
        m_countryTable = table;
        m_homeCountryId = homeCountryId;
    }

    bool isRunning() const;
    // Whether the sync changed the contact file on disk (the window then opens it again).
    bool fileChanged() const { return m_fileChanged; }
    QString resultText() const;

    void reject() override;

signals:
    void syncFinished(bool ok);

private:
    void startSync(bool createAddressBook);
    void runSync(const QUrl& url, const QString& user, const QString& password, const QString& typed,
                 bool createAddressBook);
    QString currentKey() const;
    void updatePasswordHint();
    void setRunning(bool running);
    void showResult(const QString& text, bool ok);

    QString m_contactFile;
    SettingsStore& m_settings;
    VcardImportContext m_context;
    QLineEdit* m_server;
    QLineEdit* m_user;
    QLineEdit* m_password;
    QLineEdit* m_addressBook;
    QCheckBox* m_keepPassword;
    QProgressBar* m_progress;
    QLabel* m_result;
    QDialogButtonBox* m_buttons;
    QPushButton* m_syncButton;
    QPushButton* m_createButton;
    ContactFileSync* m_run = nullptr;
    const CountryTable* m_countryTable = nullptr;
    qint32 m_homeCountryId = 250;
    QString m_storedPassword; // read from the keyring, never shown
    QString m_storedKey;      // the origin and user it belongs to (ContactFileSync::secretKey)
    bool m_readingSecret = false;
    bool m_fileChanged = false;
    bool m_closeWhenDone = false;
};
