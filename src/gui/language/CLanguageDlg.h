#pragma once

#include <QDialog>
#include <QList>
#include <QPixmap>
#include <QString>

class QLabel;
class QListWidget;
class QPushButton;
class SettingsStore;

// "Langue": the built-in French and every language module found, each drawn as its 200 x 18
// picture. OK stores the choice in "LanguageDLLName"; it takes effect at the next start.
class CLanguageDlg : public QDialog
{
    Q_OBJECT
public:
    enum class Mode
    {
        FirstStart, // no notice, no Cancel; with French alone nothing is shown at all
        Menu,
    };

    struct Entry
    {
        QString name;
        QString fileName; // "Default" for the built-in French
        QPixmap picture;
        QString texts[4]; // 90 to 93: title, OK, Cancel, notice
    };

    // The built-in French, then the modules that carry the key and name their language.
    static QList<Entry> findLanguages();

    CLanguageDlg(const QList<Entry>& entries, Mode mode, SettingsStore& settings, QWidget* parent = nullptr);

    // Runs the dialog of that mode; true when a language was confirmed (and stored).
    static bool choose(SettingsStore& settings, Mode mode, QWidget* parent);

    QListWidget* list() const { return m_list; }
    QLabel* notice() const { return m_notice; }
    QPushButton* okButton() const { return m_ok; }
    QPushButton* cancelButton() const { return m_cancel; }
    // The letter typed in the list: the next entry whose name starts with it.
    void selectByLetter(QChar letter);

public slots:
    void accept() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showTexts();

    QList<Entry> m_entries;
    SettingsStore& m_settings;
    QListWidget* m_list;
    QLabel* m_notice;
    QPushButton* m_ok;
    QPushButton* m_cancel;
};
