#pragma once

#include "app/WindowPreferences.h"
#include "common/CommandHost.h"
#include "common/CommandRegistry.h"
#include "document/DocumentSession.h"
#include "telephony/CountryTable.h"

#include <QMainWindow>
#include <functional>
#include <memory>

class CGfxListControl;
class Clock;
class ContactListView;
class ContactPanel;
class FileChooser;
class MainPanel;
class QLabel;
class SettingsStore;
class TabPages;
class WavPlayer;
class WindowMenus;
class WindowPlacement;
class WindowPrompts;

// The program's window: the contact list on the left, the current contact on the right, the
// menus, toolbar and status bar. It knows no feature: every command goes to the command
// registry, and the window is the host the commands act through.
class CZorvikDlg : public QMainWindow, public CommandHost
{
    Q_OBJECT
public:
    enum Tab { TabPhones = 0, TabAddresses, TabAlarms, TabDossier, TabLists, TabKeys };

    // chooser may be null: the platform file dialogs are used. clock may be null: the system clock.
    CZorvikDlg(SettingsStore& settings, FileChooser* chooser = nullptr, const Clock* clock = nullptr,
               QWidget* parent = nullptr);
    ~CZorvikDlg() override;

    // Places the window and starts reading the start document: the file named (start mode 1),
    // or the last one when the preferences say so, is read in the background while the window
    // shows, busy and with the document's commands off, until startDocumentRead(). The check of
    // a file (start mode 2) reads it at once: false when the window must not be shown (nothing
    // is due), and the caller ends without showing it.
    bool initialise(int startMode, const QString& path);
    // True from initialise() until the start document is in (or failed to be).
    bool isOpeningStartDocument() const;
    // The end of the user's session: false refuses it.
    bool endSession();

    // --- the host of the commands
    QWidget* dialogParent() override { return this; }
    DocumentSession& session() override { return *m_session; }
    SettingsStore& settings() override { return m_settings; }
    const CountryTable& countries() const override { return m_countries; }
    CountryTable& countryTable() override { return m_countries; }
    void reloadCountries() override { loadCountries(); }
    DocumentPrompts& prompts() override;
    const Clock& clock() const override { return *m_clock; }
    CommandState state() const override;
    void commitPendingEdits() override;
    void changed(Change what, int select = -1, bool modified = true) override;
    void setView(ContactView view) override;
    void deselectContacts(const QList<int>& contacts) override;
    void addViewListener(std::function<void(ContactView)> listener) override;
    bool runCommand(int id) override;

    // The commands of the program: the window's own, then those the features register.
    CommandRegistry& registry() { return m_registry; }
    using CommandHost::document;
    const ContactDocument& document() const { return m_session->document(); }
    QAction* action(int id) const;
    // Re-evaluates which commands are enabled and checked.
    void updateCommandStates();

    int currentContact() const;
    void selectContact(int index);
    void refillContactList();
    void setModified();
    bool isAlarmView() const;
    bool isSearchView() const;
    // The window's placement and options; the preferences change the options.
    WindowPreferences& preferences() { return m_preferences; }
    void setLanguageChanged() { m_languageChanged = true; }

    // The panel under the toolbar, with the controls tests reach.
    MainPanel* panel() const { return m_panel; }
    QLabel* countLabel() const { return m_countLabel; }

signals:
    // The start document was read in the background and is shown, or failed with its message.
    void startDocumentRead();

protected:
    void closeEvent(QCloseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildPanel();
    void loadCountries();
    void writeSettings();
    void registerOwnCommands();
    void scheduleCommandUpdate();
    void updateCount();

    void showContact(int index);
    // The contact shown on the right side, to store an edit into; null when none is shown.
    CAbonne* shownContactToEdit();
    void refreshSubItemLists();
    void refillListFilter();
    void setAlarmView(bool on);
    void setSearchView(bool on);
    void notifyViewListeners();
    void alertAfterOpen();
    void openStartDocument(const QString& path, bool fromRecent);
    void startDocumentOpened(DocumentSession::Outcome outcome);
    void selectAll();
    void toggleTopMost();
    void prepareMenus();

    SettingsStore& m_settings;
    std::unique_ptr<FileChooser> m_ownedChooser;
    FileChooser* m_chooser;
    const Clock* m_clock;
    std::unique_ptr<WindowPrompts> m_prompts;
    std::unique_ptr<DocumentSession> m_session;
    CountryTable m_countries;
    WindowPreferences m_preferences;
    WavPlayer* m_alarmSound = nullptr;

    CommandRegistry m_registry;
    QList<std::function<void(ContactView)>> m_viewListeners;
    WindowMenus* m_menus = nullptr;
    WindowPlacement* m_placement = nullptr;
    QLabel* m_countLabel = nullptr;

    MainPanel* m_panel = nullptr;
    ContactListView* m_list = nullptr;
    ContactPanel* m_contact = nullptr;
    TabPages* m_pages = nullptr;

    bool m_saveSettingsAtClose = true;
    bool m_languageChanged = false;
    bool m_closeConfirmed = false;
    bool m_updatePending = false;
    int m_shownContact = -1;
};
