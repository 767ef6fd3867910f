#pragma once

#include <QString>
#include <QWidget>
#include <functional>

class QLineEdit;
class QPushButton;
class SettingsStore;

// One page of the preferences sheet. A page reads its settings the first time it is shown and
// writes them back only when the sheet closes with OK: a page the user never opened leaves its
// settings as they are.
class PreferencePage : public QWidget
{
    Q_OBJECT
public:
    PreferencePage(SettingsStore& settings, const QString& helpTopic, QWidget* parent = nullptr);

    // Fills the controls from the settings the first time; later calls do nothing.
    void open();
    bool isOpened() const { return m_opened; }
    // The sheet was confirmed: writes the controls back (only when the page was opened).
    void accept();
    QString helpTopic() const { return m_helpTopic; }

    // The file and folder dialogs of the "..." buttons: the chosen path, empty when cancelled.
    // filterText is a text of the "Name (*.x)|*.x|...|" form. Tests replace them.
    using FilePicker =
        std::function<QString(QWidget* parent, const QString& filterText, const QString& start)>;
    using FolderPicker = std::function<QString(QWidget* parent, const QString& start)>;
    static FilePicker pickFile;
    static FolderPicker pickFolder;

protected:
    virtual void load() = 0;
    virtual void save() = 0;

    // A "..." button beside edit that puts an existing file, chosen with filter text filterId,
    // into it.
    QPushButton* browseButton(QLineEdit* edit, int filterId);

    SettingsStore& m_settings;

private:
    QString m_helpTopic;
    bool m_opened = false;
};
