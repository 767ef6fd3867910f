#pragma once

#include "app/WindowPreferences.h"

#include <QDialog>
#include <QList>

class CDiversPropPage;
class CountryTable;
class PreferencePage;
class QTabWidget;
class SettingsStore;

// "Préférences de Zorvik": six pages in tabs, OK and Cancel, no apply button. OK writes the pages
// the user opened; Cancel writes nothing.
class CPreferencesSheet : public QDialog
{
    Q_OBJECT
public:
    enum Page
    {
        Internet,
        Numerotation,
        Defauts,
        Fichiers,
        Voix,
        Divers
    };

    // options: the window's address and copy options, shown on "Divers".
    CPreferencesSheet(SettingsStore& settings, const CountryTable& countries,
                      const WindowPreferences& options, QWidget* parent = nullptr);

    QTabWidget* tabs() const { return m_tabs; }
    PreferencePage* page(int index) const { return m_pages.at(index); }
    template <typename T> T* page() const
    {
        for (PreferencePage* p : m_pages)
            if (auto* t = qobject_cast<T*>(p))
                return t;
        return nullptr;
    }
    // The options after OK (as given when "Divers" was not opened).
    WindowPreferences options() const;
    // F1 and the help command: the current page's topic.
    void showHelp();

public slots:
    void accept() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QTabWidget* m_tabs;
    QList<PreferencePage*> m_pages;
    CDiversPropPage* m_divers;
};
