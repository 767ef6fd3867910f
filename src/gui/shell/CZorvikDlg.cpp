/*
 * Joins the document session, the panel and the registered commands in one window. The shared
 * state is m_shownContact, an index into the document's contacts: showContact() sets it, and edits
 * go to the contact it names. Typed text stays in the fields until commitPendingEdits() stores it,
 * for example when a field loses focus, a menu is prepared or the window closes. Changes are
 * announced through changed(), which refreshes the affected lists, marks the document if asked and
 * updates the commands. After construction, initialise() loads the countries and preferences and
 * deals with the start document.
 */
#include "shell/CZorvikDlg.h"

#include "app/DataFiles.h"
#include "app/SettingsStore.h"
#include "app/StringTable.h"
#include "common/FileChooser.h"
#include "common/ZorvikIcons.h"
#include "controls/CGfxListControl.h"
#include "data/OldCountries.h"
#include "media/WavPlayer.h"
#include "reminders/Clock.h"
#include "reminders/ReminderCheck.h"
#include "shell/ContactListView.h"
#include "shell/ContactPanel.h"
#include "shell/MainPanel.h"
#include "shell/TabPages.h"
#include "shell/WindowMenus.h"
#include "shell/WindowPlacement.h"
#include "shell/WindowPrompts.h"
#include "telephony/ToneSounds.h"
#include "text/IniFile.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QLabel>
#include <QMimeData>
#include <QShortcut>
#include <QStatusBar>
#include <QTimer>

CZorvikDlg::CZorvikDlg(SettingsStore& settings, FileChooser* chooser, const Clock* clock, QWidget* parent)
    : QMainWindow(parent)
    , m_settings(settings)
    , m_chooser(chooser)
    , m_clock(clock ? clock : &Clock::system())
{
    // A chooser passed in stays the caller's and must outlive the window; only the fallback made
    // here is owned.
    if (!m_chooser) {
        m_ownedChooser = std::make_unique<QtFileChooser>();
        m_chooser = m_ownedChooser.get();
    }
    m_alarmSound = new WavPlayer(this);
    m_prompts = std::make_unique<WindowPrompts>(this, *m_chooser);
    m_prompts->setCommitHook([this] { commitPendingEdits(); });
    m_prompts->setLeaveViewsHook([this] { setView(ContactView::Contacts); });
    m_session = std::make_unique<DocumentSession>(*m_prompts, &m_settings, this);
    m_session->setPhotoLoader([](const QString& path, CImage& image) { return image.LoadFile(path); });
    connect(m_session.get(), &DocumentSession::titleChanged, this, &QWidget::setWindowTitle);
    connect(m_session.get(), &DocumentSession::recentFilesChanged, this,
            [this] { m_menus->setRecentFiles(m_session->recentFiles()); });
    connect(m_session.get(), &DocumentSession::openedInBackground, this, &CZorvikDlg::startDocumentOpened);

    ZorvikIcons::initResources();
    setWindowIcon(QIcon(QStringLiteral(":/icons/zorvik.svg")));
    setWindowTitle(m_session->title());
    m_menus = new WindowMenus(*this, [this](int id) { runCommand(id); }, [this] { prepareMenus(); });
    m_countLabel = new QLabel(this);
    m_countLabel->setAlignment(Qt::AlignCenter);
    m_countLabel->setMinimumWidth(m_countLabel->fontMetrics().horizontalAdvance(StringTable::text(1117)) + 8);
    statusBar()->addPermanentWidget(m_countLabel);
    statusBar()->showMessage(StringTable::text(10013));
    // Needs the session and the menus made above: the panel takes a reference to the session, and
    // the contact list's menu signal is connected to m_menus. The placement, the column layouts
    // and the commands that follow rely on the finished panel.
    buildPanel();
    m_placement = new WindowPlacement(*this);
    m_panel->loadColumnLayouts(m_settings);
    registerOwnCommands();
    m_registry.attach(*this);
    m_registry.setExtraHandler([this](const CommandRegistry::Extra& extra) {
        m_menus->addExtra(extra);
        scheduleCommandUpdate();
    });

    // The escape key closes the window as the close box does.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, &QWidget::close);
    connect(QApplication::clipboard(), &QClipboard::dataChanged, this, &CZorvikDlg::scheduleCommandUpdate);

    // The designed size is the smallest the window may take.
    resize(sizeHint().expandedTo(minimumSizeHint()));
    adjustSize();
    setMinimumSize(size());
    updateCount();
    // The recentFilesChanged connection reports later changes only, so the menu is given the
    // present list once by hand.
    m_menus->setRecentFiles(m_session->recentFiles());
    updateCommandStates();
}

CZorvikDlg::~CZorvikDlg() = default;

// ---------------------------------------------------------------- building

void CZorvikDlg::buildPanel()
{
    // The panel gets a function and not a number, so it reads the shown index as it is at the
    // moment of asking.
    m_panel = new MainPanel(*m_session, *m_clock, m_settings, [this] { return m_shownContact; }, this);
    setCentralWidget(m_panel);
    m_list = &m_panel->listView();
    m_contact = &m_panel->contactPanel();
    m_pages = &m_panel->pages();
    // The filter is what makes eventFilter() see these fields lose the focus; a field missing from
    // editedFields() would not be stored on leaving it.
    for (QWidget* field : m_panel->editedFields())
        field->installEventFilter(this);

    connect(m_list, &ContactListView::showRequested, this, &CZorvikDlg::showContact);
    connect(m_list, &ContactListView::selectionChanged, this, &CZorvikDlg::scheduleCommandUpdate);
    connect(m_list, &ContactListView::refilled, this, &CZorvikDlg::updateCount);
    connect(m_list, &ContactListView::modified, this, &CZorvikDlg::setModified);
    connect(m_list, &ContactListView::editRequested, this, [this] { runCommand(Cmd::EditContact); });
    connect(m_list, &ContactListView::menuRequested, m_menus, &WindowMenus::popUpContactMenu);
    connect(m_pages, &TabPages::selectionChanged, this, &CZorvikDlg::scheduleCommandUpdate);
    connect(m_pages, &TabPages::columnsChanged, this, [this](CGfxListControl* list) {
        // A changed column set shows the same rows again, keeping the focused one.
        const int focused = list->focusedRow();
        refreshSubItemLists();
        list->selectRow(focused);
    });
    connect(m_pages, &TabPages::subListMenuRequested, this, [this](CGfxListControl* list, const QPoint& at) {
        m_menus->popUpSubListMenu(m_pages->subListOf(list), at);
    });
    connect(m_pages, &TabPages::subListDoubleClicked, this,
            [this](SubList list, int row, int column) { m_registry.doubleClick(*this, list, row, column); });
    connect(m_pages, &TabPages::listsChecked, this, [this](quint64 mask) {
        if (CAbonne* c = shownContactToEdit()) {
            c->listsMask = mask;
            setModified();
        }
    });
    connect(m_pages, &TabPages::keyCommand, this, &CZorvikDlg::runCommand);
    connect(m_pages, &TabPages::dossierStored, this, [this](const QString& value) {
        if (CAbonne* c = shownContactToEdit()) {
            c->dossier = value;
            setModified();
        }
    });
}

QAction* CZorvikDlg::action(int id) const
{
    return m_menus->action(id);
}

void CZorvikDlg::prepareMenus()
{
    // Opening a menu first stores what is being typed, then shows what may run.
    commitPendingEdits();
    updateCommandStates();
}

DocumentPrompts& CZorvikDlg::prompts()
{
    return *m_prompts;
}

void CZorvikDlg::loadCountries()
{
    const IniFile names(DataFiles::namesFile(m_settings));
    const auto result = m_countries.load(DataFiles::countryFile(m_settings), names);
    if (result != CountryTable::Result::Ok)
        m_prompts->showMessage(CountryTable::messageId(result), DocumentPrompts::Icon::Warning);
    // Set whatever the result of the load, so after a warning the session still has a provider,
    // built on whatever countries the table then holds.
    m_session->setConversionProvider(OldCountries::provider(m_countries.countries, DataFiles::oldCountriesFile()));
}

// ---------------------------------------------------------------- start and close

bool CZorvikDlg::initialise(int startMode, const QString& path)
{
    // Comes before any file is opened, because it gives the session its conversion provider.
    loadCountries();
    m_session->setStartMode(startMode);
    bool due = false;
    if (startMode == DocumentSession::StartCheck) {
        // The check decides whether there is a window at all: it cannot wait for one.
        const bool opened = m_session->openFile(path, true) == DocumentSession::Outcome::Done;
        if (ReminderCheck::checkMode(opened, document(), *m_clock) == ReminderCheck::CheckModeOutcome::EndSilently) {
            document().clear();
            m_session->setModified(false);
            // The preferences have not been loaded yet at this point, so writing them at close
            // would replace the stored ones with initial values. The flag also makes closeEvent()
            // accept without a question.
            m_saveSettingsAtClose = false;
            return false;
        }
        m_session->addToRecentFiles(document().path);
        // Only noted here. The alarm view is switched on further down, after the lists are filled
        // and the window is placed, since selectContact(-1) and the refill belong to the normal
        // view first.
        due = opened && ReminderCheck::alertAfterOpen(document(), *m_clock);
    }
    refillListFilter();
    refillContactList();

    m_preferences = WindowPreferences::load(m_settings);
    // The contact list was filled just above, so fitting the columns can measure real rows.
    if (m_placement->restore(m_preferences))
        m_panel->fitColumnsToContents();
    selectContact(-1);
    if (due) {
        m_alarmSound->play(ToneSounds::alarm());
        setAlarmView(true);
    }
    // A given path is opened in open mode. With no start mode, the first recent file is opened if
    // the preference asks for it and the list is not empty. The check mode has already opened its
    // file above and takes neither branch.
    if (startMode == DocumentSession::StartOpen)
        openStartDocument(path, false);
    else if (startMode == DocumentSession::StartNone && m_preferences.reloadLastOpenedFile
             && !m_session->recentFiles().isEmpty())
        openStartDocument(m_session->recentFiles().first(), true);
    updateCommandStates();
    return true;
}

bool CZorvikDlg::isOpeningStartDocument() const
{
    return m_session->isOpeningInBackground();
}

void CZorvikDlg::openStartDocument(const QString& path, bool fromRecent)
{
    // Returns before the file is read; the session's openedInBackground signal later calls
    // startDocumentOpened(), which undoes the disabled panel, the message and the cursor set
    // below.
    m_session->openInBackground(path, fromRecent);
    // Nothing typed into the empty document may be lost under the file when it comes in.
    m_panel->setEnabled(false);
    statusBar()->showMessage(StringTable::format(20060, DocumentSession::displayNameOf(path)));
    setCursor(Qt::BusyCursor);
}

void CZorvikDlg::startDocumentOpened(DocumentSession::Outcome outcome)
{
    unsetCursor();
    statusBar()->showMessage(StringTable::text(10013));
    m_panel->setEnabled(true);
    // Done refills everything and also checks the reminders. Any other outcome except Cancelled
    // refills without that check, as only DocumentOpened leads to alertAfterOpen(). A cancelled
    // opening needs no refill, just fresh command states.
    if (outcome != DocumentSession::Outcome::Cancelled)
        changed(outcome == DocumentSession::Outcome::Done ? Change::DocumentOpened : Change::Document, -1, false);
    else
        updateCommandStates();
    emit startDocumentRead();
}

void CZorvikDlg::writeSettings()
{
    m_panel->saveColumnLayouts(m_settings, m_languageChanged);
    m_placement->store(m_preferences);
    m_preferences.save(m_settings);
    m_settings.sync();
}

void CZorvikDlg::closeEvent(QCloseEvent* event)
{
    // The question is skipped once a close has been confirmed, here or by endSession(). A refusal
    // leaves both flags as they were, so the next attempt asks again.
    if (!m_closeConfirmed && m_saveSettingsAtClose) {
        commitPendingEdits();
        if (!m_session->queryClose()) {
            event->ignore();
            return;
        }
    }
    m_closeConfirmed = true;
    if (m_saveSettingsAtClose) {
        // The alarm view's pictures are not the column's own.
        setAlarmView(false);
        writeSettings();
        // Cleared so that a further close event does not write the settings a second time.
        m_saveSettingsAtClose = false;
    }
    event->accept();
}

bool CZorvikDlg::endSession()
{
    commitPendingEdits();
    if (!m_session->queryEndSession())
        return false;
    // The user has already been asked by queryEndSession(); setting this first keeps close() from
    // asking again, while the settings are still written.
    m_closeConfirmed = true;
    close();
    return true;
}

// ---------------------------------------------------------------- the host

// What the window does itself; the features register the rest.
void CZorvikDlg::registerOwnCommands()
{
    m_registry.add(Cmd::Exit, [this](CommandHost&) { close(); });
    m_registry.add(Cmd::SelectAll, [this](CommandHost&) { selectAll(); });
    m_registry.add(Cmd::AlwaysOnTop, [this](CommandHost&) { toggleTopMost(); });
}

CommandState CZorvikDlg::state() const
{
    CommandState s;
    const auto& doc = document();
    s.contactCount = int(doc.contacts.size());
    s.shown = m_shownContact;
    s.topMost = m_preferences.topMost;
    s.opening = m_session->isOpeningInBackground();
    // The current contact and the view are not set in this method itself, so describe() must run
    // before the photo and voice are looked up by s.current.
    m_panel->describe(s);
    if (s.hasShown())
        s.keyCount = int(doc.contacts[m_shownContact].keys.size());
    if (s.hasCurrent()) {
        s.currentHasPhoto = !doc.contacts[s.current].photo.isEmpty();
        s.currentHasVoice = !doc.contacts[s.current].voice.isEmpty();
    }
    if (const QMimeData* clip = QApplication::clipboard()->mimeData())
        s.clipboardFormats = clip->formats();
    return s;
}

void CZorvikDlg::commitPendingEdits()
{
    if (!shownContactToEdit())
        return;
    // The dossier reports its own change (see above) before the fields are read.
    m_pages->storeDossier();
    // Fetched anew because storeDossier() can run the dossierStored handler, which works on the
    // same contact.
    CAbonne& c = *shownContactToEdit();
    // Both results are taken before they are tested. Joining the two calls with || would skip
    // storeKey() whenever a field had changed, and the typed key would not be stored.
    const bool fields = m_contact->store(c);
    const bool key = m_pages->storeKey(c);
    if (!fields && !key)
        return;
    m_list->updateRow(m_shownContact);
    setModified();
}

// Each kind refreshes only what it affects, from the whole document down to the keys. The select
// argument counts for Contacts, ContactList, SubItems and Keys: a contact index for the first two,
// a row for SubItems. Document kinds always end with no contact selected, and Contact shows the
// same one again.
void CZorvikDlg::changed(Change what, int select, bool modified)
{
    switch (what) {
    case Change::Document:
    case Change::DocumentOpened:
        m_list->resetFilter();
        refillListFilter();
        refillContactList();
        selectContact(-1);
        if (what == Change::DocumentOpened)
            alertAfterOpen();
        break;
    case Change::Contacts:
        refillListFilter();
        refillContactList();
        selectContact(select);
        break;
    case Change::ContactList:
        refillContactList();
        selectContact(select);
        break;
    case Change::Contact:
        showContact(m_shownContact);
        break;
    case Change::SubItems: {
        refreshSubItemLists();
        CGfxListControl* list = m_pages->currentSubList();
        // The row is checked against the refilled list: with 3 rows left, 2 selects the last one,
        // while 3 or -1 selects nothing here.
        if (list && select >= 0 && select < list->rowCount()) {
            list->selectRow(select);
            list->ensureRowVisible(select);
        }
        break;
    }
    case Change::Keys:
        m_pages->refreshKeys(select);
        break;
    }
    // False means "do not mark", not "unmark": a document already modified stays so.
    if (modified)
        setModified();
    updateCommandStates();
}

// The alarm and search views exclude each other. Each setter turns the other view off when
// switching on, so only the normal view has to switch both off here.
void CZorvikDlg::setView(ContactView view)
{
    switch (view) {
    case ContactView::Contacts:
        setAlarmView(false);
        setSearchView(false);
        break;
    case ContactView::Alarms:
        setAlarmView(true);
        break;
    case ContactView::Search:
        setSearchView(true);
        break;
    }
}

void CZorvikDlg::addViewListener(std::function<void(ContactView)> listener)
{
    m_viewListeners.append(std::move(listener));
}

bool CZorvikDlg::runCommand(int id)
{
    return m_registry.run(*this, id);
}

void CZorvikDlg::scheduleCommandUpdate()
{
    if (m_updatePending)
        return;
    // Many signals in one go, as from a large selection, end in a single update when control
    // returns to the event loop. The flag is cleared before that update, so a change raised during
    // it can schedule another.
    m_updatePending = true;
    QTimer::singleShot(0, this, [this] {
        m_updatePending = false;
        updateCommandStates();
    });
}

void CZorvikDlg::updateCommandStates()
{
    // One snapshot serves both the menus and the key controls, so they cannot disagree about what
    // is enabled.
    const CommandState s = state();
    m_menus->updateStates(m_registry, s);
    m_pages->updateKeyControls([&](int id) { return m_registry.isEnabled(id, s); }, s.hasKey());
    updateCount();
}

// ---------------------------------------------------------------- views and lists

void CZorvikDlg::alertAfterOpen()
{
    if (ReminderCheck::alertAfterOpen(document(), *m_clock)) {
        m_alarmSound->play(ToneSounds::alarm());
        setAlarmView(true);
    }
}

void CZorvikDlg::selectAll()
{
    m_panel->selectAllIn(QApplication::focusWidget());
}

void CZorvikDlg::toggleTopMost()
{
    // Kept in the preferences, from where state() reports it to the menus and writeSettings()
    // saves it at close.
    m_preferences.topMost = !m_preferences.topMost;
    WindowPlacement::applyTopMost(*this, m_preferences.topMost);
    updateCommandStates();
}

void CZorvikDlg::setAlarmView(bool on)
{
    // This early return, together with calling the other setter only when switching on, ends the
    // mutual calls between the two views. Going from search to alarms refills the list and
    // notifies the listeners twice, once for each step.
    if (m_list->isAlarmView() == on)
        return;
    if (on)
        setSearchView(false);
    const int current = currentContact();
    m_list->setAlarmView(on);
    refillContactList();
    if (on) {
        // The view is about the reminders: their tab is shown and no contact is current.
        m_pages->selectTab(TabAlarms);
        selectContact(-1);
    } else {
        selectContact(current);
    }
    updateCommandStates();
    notifyViewListeners();
}

void CZorvikDlg::setSearchView(bool on)
{
    if (m_list->isSearchView() == on)
        return;
    if (on)
        setAlarmView(false);
    // Read before the refill, which may lose the selection, and restored afterwards. Unlike the
    // alarm view, the search view keeps the current contact when it is switched on.
    const int current = currentContact();
    m_list->setSearchView(on);
    refillContactList();
    selectContact(current);
    updateCommandStates();
    notifyViewListeners();
}

void CZorvikDlg::notifyViewListeners()
{
    const ContactView view = state().view;
    // Looping over a copy keeps the iteration valid if a listener adds another one. The view is
    // read once, so all listeners of this round get the same value.
    const auto listeners = m_viewListeners;
    for (const auto& listener : listeners)
        listener(view);
}

void CZorvikDlg::refillListFilter()
{
    m_list->refillFilter();
    m_pages->refillLists();
}

void CZorvikDlg::refillContactList()
{
    m_list->refill();
    m_panel->fitFilledColumns();
}

void CZorvikDlg::updateCount()
{
    // Counts the rows in the list, which can be fewer than the document's contacts while a filter
    // or a special view is on.
    m_countLabel->setText(StringTable::format(1118, m_list->list()->rowCount()));
}

void CZorvikDlg::selectContact(int index)
{
    // Tells only the list; m_shownContact changes in showContact(), to which the list's
    // showRequested signal is connected.
    m_list->select(index);
}

void CZorvikDlg::deselectContacts(const QList<int>& contacts)
{
    m_list->deselect(contacts); // the list's selection signal brings the commands up to date
}

CAbonne* CZorvikDlg::shownContactToEdit()
{
    auto& contacts = document().contacts;
    // The index can outlast a document that has shrunk: with 3 contacts left, an index of 5 gives
    // null, as -1 does. The pointer leads into the contacts container, so do not keep it while
    // contacts are added or removed.
    return m_shownContact >= 0 && m_shownContact < contacts.size() ? &contacts[m_shownContact] : nullptr;
}

void CZorvikDlg::showContact(int index)
{
    const auto& contacts = document().contacts;
    if (index >= contacts.size())
        index = -1;
    // Set before the pages are shown, because m_pages->show() is given no index. An index past the
    // end has become -1 by now, which shows empty fields.
    m_shownContact = index;
    m_contact->show(index >= 0 ? &contacts[index] : nullptr);
    m_pages->show();
    refreshSubItemLists();
    scheduleCommandUpdate();
}

void CZorvikDlg::refreshSubItemLists()
{
    m_pages->refreshSubItems(m_countries, m_preferences.symboliseCRInAddress != 0, m_clock->now());
    m_panel->fitFilledColumns();
}

void CZorvikDlg::setModified()
{
    m_session->setModified(true);
}

int CZorvikDlg::currentContact() const
{
    return m_list->current();
}

bool CZorvikDlg::isAlarmView() const
{
    return m_list->isAlarmView();
}

bool CZorvikDlg::isSearchView() const
{
    return m_list->isSearchView();
}

bool CZorvikDlg::eventFilter(QObject* watched, QEvent* event)
{
    // The cast gives null for an object that is no widget, and such an object matches no field.
    // The event is then passed on, so the field still handles its own loss of focus.
    if (event->type() == QEvent::FocusOut && m_panel->editedFields().contains(qobject_cast<QWidget*>(watched)))
        commitPendingEdits();
    return QMainWindow::eventFilter(watched, event);
}

void CZorvikDlg::contextMenuEvent(QContextMenuEvent* event)
{
    m_menus->popUpContactMenu(event->globalPos());
}
