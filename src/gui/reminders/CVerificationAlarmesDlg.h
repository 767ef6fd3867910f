#pragma once

#include <QDialog>
#include <functional>

class QListWidget;
class QPushButton;
class SettingsStore;

// The list of contact files whose reminders are checked when the session starts (section
// "Autorun"). OK writes the list back; Cancel leaves the settings as they were.
class CVerificationAlarmesDlg : public QDialog
{
    Q_OBJECT
public:
    // Asks for a contact file starting in a folder; an empty result means cancelled.
    using FileAsker = std::function<QString(QWidget* parent, const QString& startFolder)>;

    CVerificationAlarmesDlg(SettingsStore& settings, QWidget* parent = nullptr, FileAsker asker = {});

    QStringList files() const;
    QListWidget* listBox() const { return m_list; }
    QPushButton* addButton() const { return m_add; }
    QPushButton* removeButton() const { return m_remove; }

    void addFile();
    void removeFile();
    void accept() override;

    // The open file dialog of "&Ajouter fichier": contact files first, the file must exist.
    static QString askContactFile(QWidget* parent, const QString& startFolder);

private:
    SettingsStore& m_settings;
    FileAsker m_asker;
    QListWidget* m_list;
    QPushButton* m_add;
    QPushButton* m_remove;
};
