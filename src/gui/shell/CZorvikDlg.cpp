#include "shell/CZorvikDlg.h"

#include "app/DataFiles.h"
#include "app/SettingsStore.h"
#include "app/StringTable.h"
#include "common/CommandRules.h"
#include "common/DialogUnits.h"
#include "common/FileChooser.h"
#include "common/ZorvikIcons.h"
#include "controls/CGfxListControl.h"
#include "data/OldCountries.h"
#include "reminders/AlarmSound.h"
#include "reminders/Clock.h"
#include "reminders/ReminderCheck.h"
#include "shell/ContactListView.h"
#include "shell/ContactPanel.h"
#include "shell/MenuTable.h"
#include "shell/TabPages.h"
#include "shell/WindowPrompts.h"
#include "text/IniFile.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>

namespace {

// The panel under the toolbar: lays its controls out again whenever its size changes.
class MainPanel : public QWidget
{
public:
    explicit MainPanel(ProportionalLayout& layout, QWidget* parent)
        : QWidget(parent)
        , m_layout(layout)
    {
    }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        m_layout.apply(size());
    }

private:
    ProportionalLayout& m_layout;
};

// The platform's usual path abbreviation: the first folder, "...", and as many of the last
// parts as fit.
QString shortenedPath(const QString& path, int maxLength)
{
    if (path.size() <= maxLength)
        return path;
    const QChar sep = QLatin1Char('/');
    const QStringList parts = path.split(sep);
    const QString fileName = parts.value(parts.size() - 1);
    const QString ellipsis = QStringLiteral("...");
    QString head = parts.size() > 2 ? parts[0] + sep + parts[1] : QString();
    QString tail = sep + fileName;
    for (int i = int(parts.size()) - 2; i > 1; --i) {
        const QString longer = sep + parts[i] + tail;
        if (head.size() + ellipsis.size() + longer.size() > maxLength)
            break;
        tail = longer;
    }
    QString result = head + sep + ellipsis + tail;
    if (result.size() > maxLength)
        result = ellipsis + tail;
    if (result.size() > maxLength)
        result = ellipsis + fileName.right(maxLength - int(ellipsis.size()));
    return result;
}

bool isRecent(int id)
{
    return id >= Cmd::RecentFirst && id <= Cmd::RecentLast;
}

} // namespace

const QStringList& CZorvikDlg::listNames()
{
    static const QStringList names{QStringLiteral("TelephoneList"), QStringLiteral("AdresseList"),
                                   QStringLiteral("DatesNaissancesList"), QStringLiteral("AlarmesList"),
                                   QStringLiteral("AbonneList")};
    return names;
}

CZorvikDlg::CZorvikDlg(SettingsStore& settings, FileChooser* chooser, const Clock* clock, QWidget* parent)
    : QMainWindow(parent)
    , m_settings(settings)
    , m_chooser(chooser)
    , m_clock(clock ? clock : &Clock::system())
{
    if (!m_chooser) {
        m_ownedChooser = std::make_unique<QtFileChooser>();
        m_chooser = m_ownedChooser.get();
    }
    m_alarmSound = new AlarmSound(this);
    m_prompts = std::make_unique<WindowPrompts>(this, *m_chooser);
    m_prompts->setCommitHook([this] { commitPendingEdits(); });
    m_prompts->setLeaveViewsHook([this] { setView(ContactView::Contacts); });
    m_session = std::make_unique<DocumentSession>(*m_prompts, &m_settings, this);
    m_session->setPhotoLoader([](const QString& path, CImage& image) { return image.LoadFile(path); });
    connect(m_session.get(), &DocumentSession::titleChanged, this, &QWidget::setWindowTitle);
    connect(m_session.get(), &DocumentSession::recentFilesChanged, this, &CZorvikDlg::updateRecentFileMenu);

    ZorvikIcons::initResources();
    setWindowIcon(QIcon(QStringLiteral(":/icons/zorvik.svg")));
    setWindowTitle(m_session->title());
    buildActions();
    buildMenus();
    m_countLabel = new QLabel(this);
    m_countLabel->setAlignment(Qt::AlignCenter);
    m_countLabel->setMinimumWidth(m_countLabel->fontMetrics().horizontalAdvance(StringTable::text(1117)) + 8);
    statusBar()->addPermanentWidget(m_countLabel);
    statusBar()->showMessage(StringTable::text(10013));
    buildPanel();
    setUpLists();
    loadColumnLayouts();
    registerOwnCommands();
    m_registry.attach(*this);
    m_registry.setExtraHandler([this](const CommandRegistry::Extra& extra) { addExtraCommand(extra); });

    // The escape key closes the window as the close box does.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, &QWidget::close);
    connect(QApplication::clipboard(), &QClipboard::dataChanged, this, &CZorvikDlg::scheduleCommandUpdate);

    // The designed size is the smallest the window may take.
    m_panel->setMinimumSize(m_layout.baseSize());
    resize(sizeHint().expandedTo(minimumSizeHint()));
    adjustSize();
    setMinimumSize(size());
    updateCount();
    updateRecentFileMenu();
    updateCommandStates();
}

CZorvikDlg::~CZorvikDlg() = default;

// ---------------------------------------------------------------- building

QAction* CZorvikDlg::createAction(const CommandDef& def)
{
    auto* action = new QAction(def.text, this);
    if (!def.icon.isEmpty())
        action->setIcon(ZorvikIcons::icon(def.icon));
    if (!def.key.isEmpty())
        action->setShortcut(QKeySequence(def.key, QKeySequence::PortableText));
    action->setStatusTip(CommandTable::statusPrompt(def.id));
    const QString tip = CommandTable::tooltip(def.id);
    QString plain = def.text.section(QLatin1Char('\t'), 0, 0);
    plain.remove(QLatin1Char('&'));
    action->setToolTip(tip.isEmpty() ? plain : tip);
    action->setCheckable(def.checkable);
    action->setMenuRole(QAction::NoRole);
    const int id = def.id;
    connect(action, &QAction::triggered, this, [this, id] { runCommand(id); });
    addAction(action);
    m_actions.insert(def.id, action);
    return action;
}

void CZorvikDlg::buildActions()
{
    for (const auto& def : CommandTable::all()) {
        if (!def.text.isEmpty()) // an empty text: a button of the window, not a menu item
            createAction(def);
    }
    for (int id = Cmd::RecentFirst; id <= Cmd::RecentLast; ++id) {
        auto* action = new QAction(this);
        action->setStatusTip(CommandTable::statusPrompt(id));
        connect(action, &QAction::triggered, this, [this, id] { runCommand(id); });
        m_actions.insert(id, action);
        m_recentActions.append(action);
    }
}

void CZorvikDlg::addItem(QMenu* menu, int item)
{
    if (item == MenuTable::Separator) {
        menu->addSeparator();
    } else if (item == MenuTable::RecentFiles) {
        for (auto* action : m_recentActions)
            menu->addAction(action);
    } else if (MenuTable::isSubmenu(item)) {
        const MenuTable::Menu* def = MenuTable::find(MenuTable::submenuOf(item));
        QMenu* sub = def->icon.isEmpty() ? menu->addMenu(StringTable::text(def->title))
                                         : menu->addMenu(ZorvikIcons::icon(def->icon), StringTable::text(def->title));
        fillMenu(sub, def->id);
    } else if (QAction* action = m_actions.value(item)) {
        menu->addAction(action);
    }
}

void CZorvikDlg::fillMenu(QMenu* menu, MenuId id)
{
    m_menus.insert(int(id), menu);
    // Opening a menu first stores what is being typed, then shows what may run.
    connect(menu, &QMenu::aboutToShow, this, [this] {
        commitPendingEdits();
        updateCommandStates();
    });
    for (int item : MenuTable::find(id)->items)
        addItem(menu, item);
}

void CZorvikDlg::buildMenus()
{
    for (MenuId id : MenuTable::menuBar())
        fillMenu(menuBar()->addMenu(StringTable::text(MenuTable::find(id)->title)), id);
    fillMenu(new QMenu(StringTable::text(MenuTable::find(MenuId::ContactPopup)->title), this), MenuId::ContactPopup);

    QToolBar* toolbar = addToolBar(StringTable::text(10012));
    m_toolbar = toolbar;
    toolbar->setObjectName(QStringLiteral("MainToolBar"));
    toolbar->setMovable(false);
    toolbar->setFloatable(false);
    toolbar->setIconSize(QSize(16, 16));
    toolbar->toggleViewAction()->setEnabled(false);
    for (int id : MenuTable::toolBar()) {
        if (id == MenuTable::Separator)
            toolbar->addSeparator();
        else
            toolbar->addAction(m_actions.value(id));
    }
}

void CZorvikDlg::insertAfter(QWidget* container, QAction* action, int after)
{
    QAction* before = nullptr;
    if (after != 0) {
        const QList<QAction*> actions = container->actions();
        const qsizetype at = actions.indexOf(m_actions.value(after));
        if (at >= 0 && at + 1 < actions.size())
            before = actions[at + 1];
    }
    container->insertAction(before, action);
}

void CZorvikDlg::addExtraCommand(const CommandRegistry::Extra& extra)
{
    QAction* action = m_actions.value(extra.def.id);
    if (!action)
        action = createAction(extra.def);
    for (const MenuPlace& place : extra.places) {
        if (place.menu == MenuId::SubListPopup) {
            m_subListExtras.append({extra.def.id, place.after});
            continue;
        }
        QWidget* container = place.menu == MenuId::ToolBar ? static_cast<QWidget*>(m_toolbar)
                                                            : m_menus.value(int(place.menu));
        if (container)
            insertAfter(container, action, place.after);
    }
    scheduleCommandUpdate();
}

void CZorvikDlg::buildPanel()
{
    m_panel = new MainPanel(m_layout, this);
    setCentralWidget(m_panel);
    m_list = new ContactListView(*m_session, *m_clock, m_panel);
    m_contact = new ContactPanel(m_panel);
    m_pages = new TabPages(m_session->document(), m_settings, [this] { return m_shownContact; }, m_panel);

    // The six tab titles must fit the tab control at the smallest size: with a font wider than
    // the one the window was designed for, the whole panel grows in proportion.
    DialogUnits du = DialogUnits::of(m_panel->font());
    const int tabsNeeded = m_pages->tabs()->tabBar()->sizeHint().width() + 8;
    while (du.rect(0, 0, 301, 0).width() < tabsNeeded)
        ++du.baseX;
    m_layout.setBaseSize(du.rect(0, 0, 430, 231).size());
    // One-line fields keep the height of the title line whatever the window's height.
    m_layout.setLineHeight(ContactPanel::titleRect(du).height());
    m_list->place(m_layout, du);
    m_contact->place(m_layout, du);
    m_layout.add(m_pages->tabs(), du.rect(128, 120, 301, 110));

    for (QWidget* field : m_contact->editableFields())
        field->installEventFilter(this);
    m_pages->keyText()->installEventFilter(this);

    connect(m_list, &ContactListView::showRequested, this, &CZorvikDlg::showContact);
    connect(m_list, &ContactListView::selectionChanged, this, &CZorvikDlg::scheduleCommandUpdate);
    connect(m_list, &ContactListView::refilled, this, &CZorvikDlg::updateCount);
    connect(m_list, &ContactListView::modified, this, &CZorvikDlg::setModified);
    connect(m_list, &ContactListView::editRequested, this, [this] { runCommand(Cmd::EditContact); });
    connect(m_list, &ContactListView::menuRequested, this, &CZorvikDlg::popUpContactMenu);
    connect(m_pages, &TabPages::selectionChanged, this, &CZorvikDlg::scheduleCommandUpdate);
    connect(m_pages, &TabPages::columnsChanged, this, [this](CGfxListControl* list) {
        // A changed column set shows the same rows again, keeping the focused one.
        const int focused = list->focusedRow();
        refreshSubItemLists();
        list->selectRow(focused);
    });
    connect(m_pages, &TabPages::subListMenuRequested, this, &CZorvikDlg::popUpSubListMenu);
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

    setTabOrder(m_list->filter(), m_list->list());
    setTabOrder(m_list->list(), m_contact->profession());
    setTabOrder(m_contact->profession(), m_contact->company());
    setTabOrder(m_contact->company(), m_contact->service());
    setTabOrder(m_contact->service(), m_contact->notes());
    setTabOrder(m_contact->notes(), m_pages->tabs());
}

void CZorvikDlg::setUpLists()
{
    m_list->declareColumns();
    m_pages->declareColumns();
    const QList<QList<QIcon>> images = ZorvikIcons::allImageLists();
    const QList<QIcon> headerIcons = ZorvikIcons::headerIcons();
    QList<CGfxListControl*> lists = m_pages->subLists();
    lists.prepend(m_list->list());
    for (CGfxListControl* list : lists) {
        list->columnSet().showAll();
        list->attachImageLists(images, headerIcons);
        list->setRowHeight(CGfxListControl::DefaultRowHeight);
        list->setStyleBits(CGfxListControl::ImageCells | CGfxListControl::ShowTips);
    }
    m_list->list()->setStyleBits(CGfxListControl::AllowSort);
}

void CZorvikDlg::loadColumnLayouts()
{
    QList<CGfxListControl*> lists = m_pages->subLists();
    lists.append(m_list->list());
    for (int i = 0; i < lists.size(); ++i) {
        lists[i]->load(m_settings, listNames()[i]);
        lists[i]->buildColumns();
    }
}

void CZorvikDlg::saveColumnLayouts()
{
    CGfxColumnSet::removeAll(m_settings, listNames());
    if (m_languageChanged)
        return; // the lists start with their default columns in the new language
    QList<CGfxListControl*> lists = m_pages->subLists();
    lists.append(m_list->list());
    for (int i = 0; i < lists.size(); ++i)
        lists[i]->save(m_settings, listNames()[i]);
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
    m_session->setConversionProvider(OldCountries::provider(m_countries.countries, DataFiles::oldCountriesFile()));
}

// ---------------------------------------------------------------- start and close

bool CZorvikDlg::initialise(int startMode, const QString& path)
{
    loadCountries();
    m_session->setStartMode(startMode);
    bool due = false;
    if (startMode == DocumentSession::StartOpen || startMode == DocumentSession::StartCheck) {
        const auto outcome = m_session->openFile(path, true);
        const bool opened = outcome == DocumentSession::Outcome::Done;
        if (startMode == DocumentSession::StartCheck) {
            if (ReminderCheck::checkMode(opened, document(), *m_clock) == ReminderCheck::CheckModeOutcome::EndSilently) {
                document().clear();
                m_session->setModified(false);
                m_saveSettingsAtClose = false;
                return false;
            }
            m_session->addToRecentFiles(document().path);
        }
        due = opened && ReminderCheck::alertAfterOpen(document(), *m_clock);
    }
    refillListFilter();
    refillContactList();

    m_preferences = WindowPreferences::load(m_settings);
    readPlacement();
    selectContact(-1);
    if (due) {
        m_alarmSound->play();
        setAlarmView(true);
    }
    if (startMode == DocumentSession::StartNone && m_preferences.reloadLastOpenedFile
        && !m_session->recentFiles().isEmpty()) {
        // Once the window is shown, as if the first recent-file entry had been chosen.
        QTimer::singleShot(0, this, [this] { runCommand(Cmd::RecentFirst); });
    }
    updateCommandStates();
    return true;
}

void CZorvikDlg::readPlacement()
{
    const WindowPreferences& p = m_preferences;
    QSize size(p.sizeX, p.sizeY);
    if (p.sizeX < 0 || p.sizeY < 0)
        size = this->size();
    applyTopMost();
    move(p.posX, p.posY);
    resize(size.expandedTo(minimumSize()));
    m_normalPos = QPoint(p.posX, p.posY);
    m_normalSize = this->size();
    if (p.maximized)
        setWindowState(windowState() | Qt::WindowMaximized);
}

void CZorvikDlg::writeSettings()
{
    saveColumnLayouts();
    m_preferences.posX = m_normalPos.x();
    m_preferences.posY = m_normalPos.y();
    m_preferences.sizeX = m_normalSize.width();
    m_preferences.sizeY = m_normalSize.height();
    m_preferences.maximized = isMaximized();
    m_preferences.save(m_settings);
    m_settings.sync();
}

void CZorvikDlg::closeEvent(QCloseEvent* event)
{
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
        m_saveSettingsAtClose = false;
    }
    event->accept();
}

bool CZorvikDlg::endSession()
{
    commitPendingEdits();
    if (!m_session->queryEndSession())
        return false;
    m_closeConfirmed = true;
    close();
    return true;
}

void CZorvikDlg::moveEvent(QMoveEvent* event)
{
    QMainWindow::moveEvent(event);
    if (!isMinimized() && !isMaximized() && !isFullScreen())
        m_normalPos = pos();
}

void CZorvikDlg::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    if (!isMinimized() && !isMaximized() && !isFullScreen())
        m_normalSize = size();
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
    CGfxListControl* contacts = m_list->list();
    s.contactCount = int(doc.contacts.size());
    s.current = m_list->current();
    s.shown = m_shownContact;
    for (int row : contacts->selectedRows())
        s.selectedContacts.append(int(contacts->itemData(row)));
    const int rows = contacts->rowCount();
    s.listedContacts.reserve(rows);
    for (int row = 0; row < rows; ++row)
        s.listedContacts.append(int(contacts->itemData(row)));
    s.view = m_list->isAlarmView() ? ContactView::Alarms : m_list->isSearchView() ? ContactView::Search : ContactView::Contacts;
    s.listFilter = std::max(0, m_list->filter()->currentIndex());
    s.listBit = m_list->listBit();
    s.topMost = m_preferences.topMost;
    s.tab = m_pages->tabs()->currentIndex();
    CGfxListControl* sub = m_pages->currentSubList();
    s.subList = m_pages->subListOf(sub);
    if (sub) {
        s.subFocused = sub->focusedRow();
        s.subSelected = sub->selectedRows();
    }
    if (s.hasShown()) {
        s.keyCount = int(doc.contacts[m_shownContact].keys.size());
        s.keyIndex = m_pages->keyTitles()->currentIndex();
        s.keySelectedText =
            m_pages->keyText()->textCursor().selectedText().replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    }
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
    CAbonne& c = *shownContactToEdit();
    const bool fields = m_contact->store(c);
    const bool key = m_pages->storeKey(c);
    if (!fields && !key)
        return;
    m_list->updateRow(m_shownContact);
    setModified();
}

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
    if (modified)
        setModified();
    updateCommandStates();
}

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
    m_updatePending = true;
    QTimer::singleShot(0, this, [this] {
        m_updatePending = false;
        updateCommandStates();
    });
}

void CZorvikDlg::updateCommandStates()
{
    const CommandState s = state();
    for (auto it = m_actions.cbegin(); it != m_actions.cend(); ++it) {
        if (isRecent(it.key()))
            continue;
        it.value()->setEnabled(m_registry.isEnabled(it.key(), s));
        if (const auto checked = CommandRules::checked(it.key(), s))
            it.value()->setChecked(*checked);
    }
    const QList<int> keyIds = TabPages::keyCommands();
    for (int i = 0; i < keyIds.size(); ++i)
        m_pages->keyButton(i)->setEnabled(m_registry.isEnabled(keyIds[i], s));
    m_pages->keyText()->setReadOnly(!s.hasKey());
    updateCount();
}

// ---------------------------------------------------------------- views and lists

void CZorvikDlg::updateRecentFileMenu()
{
    const QStringList& recent = m_session->recentFiles();
    for (int i = 0; i < m_recentActions.size(); ++i) {
        QAction* action = m_recentActions[i];
        if (i < recent.size()) {
            QString shown = shortenedPath(recent[i], 30);
            shown.replace(QLatin1Char('&'), QStringLiteral("&&"));
            action->setText(QStringLiteral("&%1 %2").arg(i + 1).arg(shown));
            action->setToolTip(recent[i]);
            action->setVisible(true);
            action->setEnabled(true);
        } else {
            action->setVisible(false);
        }
    }
    // Without recent files the menu shows the framework's inactive placeholder.
    if (recent.isEmpty()) {
        m_recentActions[0]->setText(StringTable::text(10014));
        m_recentActions[0]->setVisible(true);
        m_recentActions[0]->setEnabled(false);
    }
}

void CZorvikDlg::alertAfterOpen()
{
    if (ReminderCheck::alertAfterOpen(document(), *m_clock)) {
        m_alarmSound->play();
        setAlarmView(true);
    }
}

void CZorvikDlg::selectAll()
{
    QWidget* focus = QApplication::focusWidget();
    if (focus == m_list->list())
        m_list->list()->selectAllRows();
    else if (!m_pages->selectAllIn(focus))
        m_contact->selectAllIn(focus);
}

void CZorvikDlg::toggleTopMost()
{
    m_preferences.topMost = !m_preferences.topMost;
    applyTopMost();
    updateCommandStates();
}

void CZorvikDlg::applyTopMost()
{
    const bool wasVisible = isVisible();
    if (bool(windowFlags() & Qt::WindowStaysOnTopHint) == m_preferences.topMost)
        return;
    setWindowFlag(Qt::WindowStaysOnTopHint, m_preferences.topMost);
    // Changing the flag hides a shown window.
    if (wasVisible)
        show();
}

void CZorvikDlg::setAlarmView(bool on)
{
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
}

void CZorvikDlg::updateCount()
{
    m_countLabel->setText(
        StringTable::text(1118).replace(QStringLiteral("%d"), QString::number(m_list->list()->rowCount())));
}

void CZorvikDlg::selectContact(int index)
{
    m_list->select(index);
}

void CZorvikDlg::deselectContacts(const QList<int>& contacts)
{
    m_list->deselect(contacts); // the list's selection signal brings the commands up to date
}

CAbonne* CZorvikDlg::shownContactToEdit()
{
    auto& contacts = document().contacts;
    return m_shownContact >= 0 && m_shownContact < contacts.size() ? &contacts[m_shownContact] : nullptr;
}

void CZorvikDlg::showContact(int index)
{
    const auto& contacts = document().contacts;
    if (index >= contacts.size())
        index = -1;
    m_shownContact = index;
    m_contact->show(index >= 0 ? &contacts[index] : nullptr);
    m_pages->show();
    refreshSubItemLists();
    scheduleCommandUpdate();
}

void CZorvikDlg::refreshSubItemLists()
{
    m_pages->refreshSubItems(m_countries, m_preferences.symboliseCRInAddress != 0, m_clock->now());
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
    if (event->type() == QEvent::FocusOut
        && (watched == m_pages->keyText() || m_contact->editableFields().contains(qobject_cast<QWidget*>(watched))))
        commitPendingEdits();
    return QMainWindow::eventFilter(watched, event);
}

void CZorvikDlg::popUpContactMenu(const QPoint& globalPos)
{
    commitPendingEdits();
    updateCommandStates();
    m_menus.value(int(MenuId::ContactPopup))->popup(globalPos);
}

void CZorvikDlg::contextMenuEvent(QContextMenuEvent* event)
{
    popUpContactMenu(event->globalPos());
}

void CZorvikDlg::popUpSubListMenu(CGfxListControl* list, const QPoint& globalPos)
{
    QMenu menu(this);
    for (int item : MenuTable::subListMenu(m_pages->subListOf(list)))
        addItem(&menu, item);
    for (const auto& [id, after] : m_subListExtras)
        insertAfter(&menu, m_actions.value(id), after);
    commitPendingEdits();
    updateCommandStates();
    menu.exec(globalPos);
}

// ---------------------------------------------------------------- the controls, for tests

CGfxListControl* CZorvikDlg::contactList() const
{
    return m_list->list();
}

CGfxListControl* CZorvikDlg::phoneList() const
{
    return m_pages->phones();
}

QComboBox* CZorvikDlg::listFilter() const
{
    return m_list->filter();
}

QLineEdit* CZorvikDlg::titleField() const
{
    return m_contact->title();
}

QLineEdit* CZorvikDlg::professionField() const
{
    return m_contact->profession();
}

QLineEdit* CZorvikDlg::companyField() const
{
    return m_contact->company();
}

QLineEdit* CZorvikDlg::serviceField() const
{
    return m_contact->service();
}

QPlainTextEdit* CZorvikDlg::notesField() const
{
    return m_contact->notes();
}

QTabWidget* CZorvikDlg::tabs() const
{
    return m_pages->tabs();
}

QComboBox* CZorvikDlg::keyTitles() const
{
    return m_pages->keyTitles();
}

QPlainTextEdit* CZorvikDlg::keyText() const
{
    return m_pages->keyText();
}

QPushButton* CZorvikDlg::keyButton(int index) const
{
    return m_pages->keyButton(index);
}
