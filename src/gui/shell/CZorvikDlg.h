#pragma once

#include "app/WindowPreferences.h"
#include "common/CommandHost.h"
#include "common/CommandRegistry.h"
#include "document/DocumentSession.h"
#include "shell/ProportionalLayout.h"
#include "telephony/CountryTable.h"

#include <QHash>
#include <QMainWindow>
#include <functional>
#include <memory>

class AlarmSound;
class CGfxListControl;
class Clock;
class ContactListView;
class ContactPanel;
class FileChooser;
class PhotoFrame;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QToolBar;
class SettingsStore;
class TabPages;
class WindowPrompts;

// The program's window: the contact list on the left, the current contact on the right, the
// menus, toolbar and status bar. It knows no feature: every command goes to the command
// registry, and the window is the host the commands act through.
class CZorvikDlg : public QMainWindow, public CommandHost
{
    Q_OBJECT
public:
    // The names under which the five lists keep their column layouts.
    static const QStringList& listNames();
    enum Tab { TabPhones = 0, TabAddresses, TabAlarms, TabDossier, TabLists, TabKeys };

    // chooser may be null: the platform file dialogs are used. clock may be null: the system clock.
    CZorvikDlg(SettingsStore& settings, FileChooser* chooser = nullptr, const Clock* clock = nullptr,
               QWidget* parent = nullptr);
    ~CZorvikDlg() override;

    // Opens the start document and places the window. False when the window must not be shown
    // (the check of a file where nothing is due): the caller ends without showing it.
    bool initialise(int startMode, const QString& path);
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
    QAction* action(int id) const { return m_actions.value(id); }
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

    // --- the controls, for tests
    CGfxListControl* contactList() const;
    CGfxListControl* phoneList() const;
    QComboBox* listFilter() const;
    QLineEdit* titleField() const;
    QLineEdit* professionField() const;
    QLineEdit* companyField() const;
    QLineEdit* serviceField() const;
    QPlainTextEdit* notesField() const;
    QTabWidget* tabs() const;
    QComboBox* keyTitles() const;
    QPlainTextEdit* keyText() const;
    QPushButton* keyButton(int index) const;
    QLabel* countLabel() const { return m_countLabel; }
    QWidget* panel() const { return m_panel; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QAction* createAction(const CommandDef& def);
    void buildActions();
    void buildMenus();
    void fillMenu(QMenu* menu, MenuId id);
    void addItem(QMenu* menu, int item);
    void insertAfter(QWidget* container, QAction* action, int after);
    void addExtraCommand(const CommandRegistry::Extra& extra);
    void buildPanel();
    void setUpLists();
    void loadColumnLayouts();
    void saveColumnLayouts();
    void loadCountries();
    void readPlacement();
    void writeSettings();
    void registerOwnCommands();
    void updateRecentFileMenu();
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
    void selectAll();
    void toggleTopMost();
    void applyTopMost();
    void popUpContactMenu(const QPoint& globalPos);
    void popUpSubListMenu(CGfxListControl* list, const QPoint& globalPos);

    SettingsStore& m_settings;
    std::unique_ptr<FileChooser> m_ownedChooser;
    FileChooser* m_chooser;
    const Clock* m_clock;
    std::unique_ptr<WindowPrompts> m_prompts;
    std::unique_ptr<DocumentSession> m_session;
    CountryTable m_countries;
    WindowPreferences m_preferences;
    AlarmSound* m_alarmSound = nullptr;

    CommandRegistry m_registry;
    QList<std::function<void(ContactView)>> m_viewListeners;
    QHash<int, QAction*> m_actions;
    QList<QAction*> m_recentActions;
    QHash<int, QMenu*> m_menus; // by MenuId
    QToolBar* m_toolbar = nullptr;
    QList<std::pair<int, int>> m_subListExtras; // command, the command it follows
    QLabel* m_countLabel = nullptr;

    QWidget* m_panel = nullptr;
    ProportionalLayout m_layout;
    ContactListView* m_list = nullptr;
    ContactPanel* m_contact = nullptr;
    TabPages* m_pages = nullptr;

    bool m_saveSettingsAtClose = true;
    bool m_languageChanged = false;
    bool m_closeConfirmed = false;
    bool m_updatePending = false;
    QPoint m_normalPos;
    QSize m_normalSize;
    int m_shownContact = -1;
};
