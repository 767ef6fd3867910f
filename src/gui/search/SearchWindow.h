#pragma once

#include "search/ContactSearch.h"

#include <QList>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <optional>

class CChercherDlg;
class ContactDocument;
class CountryTable;
class QWidget;
class SettingsStore;

// The search window's life beside the main window ("C&hercher...", command 32800): open it on the
// contacts listed at that moment, remember its position while the program runs, close it.
// The main window shows the marked contacts while isOpen() and refills its list on
// resultsChanged(); closed() tells it to go back to the normal list.
class SearchWindow : public QObject
{
    Q_OBJECT
public:
    SearchWindow(ContactDocument& document, const SettingsStore& settings, QWidget* mainWindow);
    ~SearchWindow() override;

    // Country names for the address and phone texts; may be null.
    void setCountries(const CountryTable* countries) { m_countries = countries; }

    bool isOpen() const { return m_window != nullptr; }
    // Marks exactly the listed contacts (array indices) and shows the window.
    void open(const QList<int>& listedContacts);
    void close();
    // The command: opens when closed, closes when open.
    void toggle(const QList<int>& listedContacts);

    CChercherDlg* window() const { return m_window; }
    std::optional<QPoint> lastPosition() const { return m_position; }
    // The texts a contact is searched in: country names by id, default pictures by display name.
    ContactSearch::Context context() const;

signals:
    void opened();
    // A search or a reset changed the marks: refill the list and re-select the current contact.
    void resultsChanged();
    void closed();

private:
    void onClosing();

    ContactDocument& m_document;
    const SettingsStore& m_settings;
    QWidget* m_mainWindow;
    const CountryTable* m_countries = nullptr;
    QPointer<CChercherDlg> m_window;
    std::optional<QPoint> m_position;
};
