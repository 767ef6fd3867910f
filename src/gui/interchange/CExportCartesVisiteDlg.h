#pragma once

#include "interchange/VcardExportOptions.h"

#include <QDialog>
#include <functional>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class SettingsStore;

// "Exporter des cartes de visite": the options of the business-card export, read from the
// settings when it opens and written back only by "Enre&g. paramètres". "Exporter" hands the
// options to the export, which says whether the dialog may close (a file that could not be
// created keeps it open). Beyond the one-file-per-contact vCard 2.1 of old, it offers one file
// holding every contact as vCard 3.0 in UTF-8, the form today's address books import.
class CExportCartesVisiteDlg : public QDialog
{
    Q_OBJECT
public:
    // The file forms, as the form combo lists them and the setting keeps them.
    enum Form { CardPerContact = 0, OneFile30 = 1, OneFile40 = 2 };
    // form: one of Form (a callable taking a bool gets whether the cards go into one file).
    using Exporter = std::function<bool(const VcardExportOptions& options, int form)>;
    using FolderAsker = std::function<QString(QWidget* parent, const QString& startFolder)>;

    // The setting of the file form, next to the export options.
    static const QString OneFileSetting;

    CExportCartesVisiteDlg(SettingsStore& settings, Exporter exporter, QWidget* parent = nullptr,
                           FolderAsker asker = {});

    VcardExportOptions options() const;
    bool oneFile() const;
    int form() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void showOptions(const VcardExportOptions& options, int form);
    void saveSettings();
    void browse();
    void exportCards();
    static QString askFolder(QWidget* parent, const QString& startFolder);

    SettingsStore& m_settings;
    Exporter m_exporter;
    FolderAsker m_asker;
    QLineEdit* m_directory;
    QPushButton* m_browse;
    QComboBox* m_form;
    QComboBox* m_nameFormat;
    QComboBox* m_emails;
    QComboBox* m_urls;
    QComboBox* m_addresses;
    QComboBox* m_phones;
    QComboBox* m_photoFormat;
    QCheckBox* m_onlyWithEmail;
    QCheckBox* m_profession;
    QCheckBox* m_company;
    QCheckBox* m_birthday;
    QCheckBox* m_notes;
    QCheckBox* m_photo;
    QCheckBox* m_voice;
    QCheckBox* m_pgp;
    QCheckBox* m_mozilla;
    QCheckBox* m_icq;
    QPushButton* m_save;
    QPushButton* m_export;
};
