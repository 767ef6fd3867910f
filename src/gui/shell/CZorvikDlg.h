#pragma once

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
class FileChooser;
class PhotoFrame;
class QAbstractButton;
class QComboBox;
class QFontComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTextEdit;
class QToolBar;
class SettingsStore;
class WindowPrompts;

// The program's window: the contact list with its list filter on the left, the current contact
// on the right, the menus, toolbar and status bar, and every command of the program.
class CZorvikDlg : public QMainWindow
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

    // --- operations other parts use
    DocumentSession& session() { return *m_session; }
    ContactDocument& document() { return m_session->document(); }
    const ContactDocument& document() const { return m_session->document(); }
    int currentContact() const;
    void refillContactList();
    void selectContact(int index);
    void showContact(int index);
    void refillListFilter();
    void refreshSubItemLists();
    void setModified();
    // Stores the text of a field being edited into the current contact.
    void commitPendingEdits();
    bool isAlarmView() const { return m_alarmView; }
    bool isSearchView() const { return m_searchView; }
    int shownContact() const { return m_shownContact; }
    // The sub-list of the selected tab (phones, addresses, dates or alarms), null on other tabs.
    CGfxListControl* currentSubItemList() const { return currentSubList(); }
    // The search window is closed when a document command leaves the special views.
    void setLeaveSearchHook(std::function<void()> hook) { m_leaveSearch = std::move(hook); }
    void setAlarmView(bool on);
    void setSearchView(bool on);
    // The address and copy options of the preferences.
    enum Option { SymboliseCRInAddress = 0, CopyAddressWithFirstLine, CopyAddressWithCountry, CopyEmailWithAddbook };
    int option(Option which) const { return m_options[which]; }
    void setOption(Option which, int value) { m_options[which] = value; }
    void setLanguageChanged() { m_languageChanged = true; }
    const CountryTable& countries() const { return m_countries; }

    // A later part takes over a command: it becomes available under its rule.
    void setCommandHandler(int id, std::function<void()> handler);
    bool runCommand(int id);
    QAction* action(int id) const { return m_actions.value(id); }
    // Re-evaluates which commands are enabled and checked.
    void updateCommandStates();

    // The end of the user's session: false refuses it.
    bool endSession();

    // --- the controls, for the parts that fill them and for tests
    CGfxListControl* contactList() const { return m_contacts; }
    CGfxListControl* phoneList() const { return m_phones; }
    CGfxListControl* addressList() const { return m_addresses; }
    CGfxListControl* dateList() const { return m_dates; }
    CGfxListControl* alarmList() const { return m_alarms; }
    QComboBox* listFilter() const { return m_listFilter; }
    QLineEdit* titleField() const { return m_title; }
    QLabel* annotationLabel() const { return m_annotation; }
    QLineEdit* professionField() const { return m_profession; }
    QLineEdit* companyField() const { return m_company; }
    QLineEdit* serviceField() const { return m_service; }
    QPlainTextEdit* notesField() const { return m_notes; }
    PhotoFrame* photoFrame() const { return m_photo; }
    QTabWidget* tabs() const { return m_tabs; }
    QListWidget* listsCheck() const { return m_listsCheck; }
    QComboBox* keyTitles() const { return m_keyTitles; }
    QPlainTextEdit* keyText() const { return m_keyText; }
    QPushButton* keyButton(int index) const { return m_keyButtons.value(index); }
    // The key tab's "Ajouter...", "Renommer..." and "Supprimer": the buttons work once given.
    void setKeyHandlers(std::function<void()> add, std::function<void()> rename, std::function<void()> remove);
    // Refills the key tab of the shown contact and selects that key (-1: the first one).
    void refreshKeys(int select);
    QLabel* countLabel() const { return m_countLabel; }
    QMenu* fileMenu() const { return m_fileMenu; }
    QWidget* panel() const { return m_panel; }
    const ProportionalLayout& proportionalLayout() const { return m_layout; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildActions();
    void buildMenus();
    void buildToolBar();
    void buildPanel();
    QWidget* buildPhonesPage();
    QWidget* buildAddressesPage();
    QWidget* buildAlarmsPage();
    QWidget* buildDossierPage();
    QWidget* buildListsPage();
    QWidget* buildKeysPage();
    void declareColumns();
    void loadColumnLayouts();
    void saveColumnLayouts();
    void loadCountries();
    void readPlacement();
    void writeSettings();
    void updateRecentFileMenu();
    void scheduleCommandUpdate();
    bool commandAvailable(int id) const;
    bool ruleHolds(int id) const;
    int subListFocusedRow() const;
    bool subListHasSelection() const;
    CGfxListControl* currentSubList() const;

    void afterDocumentChange(DocumentSession::Outcome outcome, bool opened);
    void alertAfterOpen();
    void openRecent(int entry);
    void selectAll();
    void toggleTopMost();
    void applyTopMost();

    void onFilterChanged();
    void onContactRowChanged(int row);
    void onContactDoubleClicked(int row, int columnId);
    bool onContactKey(QKeyEvent* event);
    void onListCheckChanged();
    void onTabChanged(int tab);
    void updateCount();
    void updateDossierTabIcon();

    QMenu* contactMenu();
    void showSubListMenu(CGfxListControl* list, const QPoint& pos);

    SettingsStore& m_settings;
    std::unique_ptr<FileChooser> m_ownedChooser;
    FileChooser* m_chooser;
    const Clock* m_clock;
    std::unique_ptr<WindowPrompts> m_prompts;
    std::unique_ptr<DocumentSession> m_session;
    CountryTable m_countries;
    AlarmSound* m_alarmSound = nullptr;

    QHash<int, QAction*> m_actions;
    QHash<int, std::function<void()>> m_handlers;
    QMenu* m_fileMenu = nullptr;
    QAction* m_recentAnchor = nullptr;
    QList<QAction*> m_recentActions;
    QMenu* m_contactMenu = nullptr;
    QToolBar* m_toolbar = nullptr;
    QLabel* m_countLabel = nullptr;

    QWidget* m_panel = nullptr;
    ProportionalLayout m_layout;
    QComboBox* m_listFilter = nullptr;
    QLabel* m_alarmLabel = nullptr;
    QLabel* m_searchLabel = nullptr;
    CGfxListControl* m_contacts = nullptr;
    QLineEdit* m_title = nullptr;
    QLabel* m_annotation = nullptr;
    QLineEdit* m_profession = nullptr;
    QLineEdit* m_company = nullptr;
    QLineEdit* m_service = nullptr;
    QPlainTextEdit* m_notes = nullptr;
    PhotoFrame* m_photo = nullptr;
    QTabWidget* m_tabs = nullptr;
    CGfxListControl* m_phones = nullptr;
    CGfxListControl* m_addresses = nullptr;
    CGfxListControl* m_dates = nullptr;
    CGfxListControl* m_alarms = nullptr;
    QRadioButton* m_datesRadio = nullptr;
    QRadioButton* m_alarmsRadio = nullptr;
    QFontComboBox* m_fontBox = nullptr;
    QComboBox* m_sizeBox = nullptr;
    QToolBar* m_formatBar = nullptr;
    QTextEdit* m_dossier = nullptr;
    QListWidget* m_listsCheck = nullptr;
    QComboBox* m_keyTitles = nullptr;
    QPlainTextEdit* m_keyText = nullptr;
    QList<QPushButton*> m_keyButtons;
    std::function<void()> m_keyHandlers[3];
    std::function<void()> m_leaveSearch;

    bool m_alarmView = false;
    bool m_searchView = false;
    bool m_topMost = false;
    bool m_saveSettingsAtClose = true;
    bool m_languageChanged = false;
    bool m_closeConfirmed = false;
    bool m_updatePending = false;
    bool m_filling = false;
    int m_options[4] = {1, 0, 0, 1};
    QPoint m_normalPos;
    QSize m_normalSize;
    int m_shownContact = -1;
};
