#include "shell/CZorvikDlg.h"

#include "app/DataFiles.h"
#include "app/DataFolder.h"
#include "app/DateText.h"
#include "app/SettingsStore.h"
#include "app/StringTable.h"
#include "controls/CGfxListControl.h"
#include "data/Collation.h"
#include "data/OldCountries.h"
#include "document/ContactFilter.h"
#include "reminders/Clock.h"
#include "reminders/ReminderCheck.h"
#include "reminders/ReminderStatus.h"
#include "shell/AlarmSound.h"
#include "shell/CommandTable.h"
#include "shell/FileChooser.h"
#include "shell/PhotoFrame.h"
#include "shell/WindowPrompts.h"
#include "shell/ZorvikIcons.h"
#include "text/IniFile.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QFileInfo>
#include <QFontComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTextEdit>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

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

// The commands whose work this window does itself.
bool ownCommand(int id)
{
    switch (id) {
    case Cmd::FileNew:
    case Cmd::FileOpen:
    case Cmd::FileSave:
    case Cmd::FileSaveAs:
    case Cmd::IncludeFile:
    case Cmd::ImportVersion10:
    case Cmd::Exit:
    case Cmd::SelectAll:
    case Cmd::AlwaysOnTop:
    case Cmd::Alarms:
        return true;
    default:
        return id >= Cmd::RecentFirst && id <= Cmd::RecentLast;
    }
}

// The designed panel, in dialog units of the window's font.
struct DialogUnits
{
    int baseX;
    int baseY;
    QRect rect(int x, int y, int w, int h) const
    {
        return {x * baseX / 4, y * baseY / 8, w * baseX / 4, h * baseY / 8};
    }
};

DialogUnits dialogUnits(const QFont& font)
{
    const QFontMetrics fm(font);
    const int width = fm.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    return {std::max(4, (width + 26) / 52), std::max(8, fm.height())};
}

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

QString addressText(const QString& text, bool symbolise)
{
    QString shown = text;
    shown.replace(QLatin1Char('\r'), symbolise ? QChar(0x00B6) : QLatin1Char(' '));
    shown.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return shown;
}

// The "Utiliser pays" picture: the country-at-end mode of a postal address, the HTML page of an
// e-mail address that receives HTML, a dot otherwise.
int countryPicture(const CAdresse& a)
{
    if (a.isPostal())
        return a.countryAtEnd <= CAdresse::Capitals ? a.countryAtEnd : 0;
    return a.type == CAdresse::Email && a.htmlFlag ? 3 : 0;
}

QString dateText(DateNumber n)
{
    return DateText::current().textFromDate(n);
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
    m_prompts->setLeaveViewsHook([this] {
        setAlarmView(false);
        if (m_leaveSearch)
            m_leaveSearch();
        setSearchView(false);
    });
    m_session = std::make_unique<DocumentSession>(*m_prompts, &m_settings, this);
    m_session->setPhotoLoader([](const QString& path, CImage& image) { return image.LoadFile(path); });
    connect(m_session.get(), &DocumentSession::titleChanged, this, &QWidget::setWindowTitle);
    connect(m_session.get(), &DocumentSession::recentFilesChanged, this, &CZorvikDlg::updateRecentFileMenu);

    ZorvikIcons::initResources();
    setWindowIcon(QIcon(QStringLiteral(":/icons/zorvik.svg")));
    setWindowTitle(m_session->title());
    buildActions();
    buildMenus();
    buildToolBar();
    m_countLabel = new QLabel(this);
    m_countLabel->setAlignment(Qt::AlignCenter);
    m_countLabel->setMinimumWidth(m_countLabel->fontMetrics().horizontalAdvance(StringTable::text(1117)) + 8);
    statusBar()->addPermanentWidget(m_countLabel);
    statusBar()->showMessage(QStringLiteral("Prêt"));
    buildPanel();
    declareColumns();
    loadColumnLayouts();

    // The escape key closes the window as the close box does.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, &QWidget::close);
    connect(QApplication::clipboard(), &QClipboard::dataChanged, this, &CZorvikDlg::scheduleCommandUpdate);

    // The designed size is the smallest the window may take.
    const QSize designed = m_layout.baseSize();
    m_panel->setMinimumSize(designed);
    resize(sizeHint().expandedTo(minimumSizeHint()));
    adjustSize();
    setMinimumSize(size());
    updateCount();
    updateRecentFileMenu();
    updateCommandStates();
}

CZorvikDlg::~CZorvikDlg() = default;

// ---------------------------------------------------------------- building

void CZorvikDlg::buildActions()
{
    for (const auto& def : CommandTable::all()) {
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
    }
    for (int id = Cmd::RecentFirst; id <= Cmd::RecentLast; ++id) {
        auto* action = new QAction(this);
        action->setStatusTip(CommandTable::statusPrompt(id));
        connect(action, &QAction::triggered, this, [this, id] { runCommand(id); });
        m_actions.insert(id, action);
        m_recentActions.append(action);
    }
}

void CZorvikDlg::buildMenus()
{
    auto a = [this](int id) { return m_actions.value(id); };
    auto onOpen = [this](QMenu* menu) {
        connect(menu, &QMenu::aboutToShow, this, [this] {
            commitPendingEdits();
            updateCommandStates();
        });
    };

    m_fileMenu = menuBar()->addMenu(QStringLiteral("&Fichier"));
    onOpen(m_fileMenu);
    m_fileMenu->addAction(a(Cmd::FileNew));
    m_fileMenu->addAction(a(Cmd::FileOpen));
    m_fileMenu->addAction(a(Cmd::FileSave));
    m_fileMenu->addAction(a(Cmd::FileSaveAs));
    m_fileMenu->addSeparator();
    QMenu* importMenu = m_fileMenu->addMenu(QStringLiteral("&Importer"));
    importMenu->addAction(a(Cmd::ImportVCard));
    importMenu->addAction(a(Cmd::ImportText));
    importMenu->addSeparator();
    importMenu->addAction(a(Cmd::IncludeFile));
    importMenu->addAction(a(Cmd::ImportVersion10));
    QMenu* exportMenu = m_fileMenu->addMenu(QStringLiteral("E&xporter"));
    exportMenu->addAction(a(Cmd::ExportVCard));
    exportMenu->addAction(a(Cmd::ExportLdif));
    exportMenu->addAction(a(Cmd::ExportText));
    m_fileMenu->addSeparator();
    QMenu* printMenu = m_fileMenu->addMenu(ZorvikIcons::icon(QStringLiteral("print")), QStringLiteral("&Imprimer"));
    printMenu->addAction(a(Cmd::PrintCurrent));
    printMenu->addAction(a(Cmd::PrintSelection));
    printMenu->addSeparator();
    printMenu->addAction(a(Cmd::PrintParameters));
    m_fileMenu->addAction(a(Cmd::PrintSetup));
    m_recentAnchor = m_fileMenu->addSeparator();
    for (auto* action : m_recentActions)
        m_fileMenu->addAction(action);
    m_fileMenu->addSeparator();
    m_fileMenu->addAction(a(Cmd::Exit));

    QMenu* edit = menuBar()->addMenu(QStringLiteral("&Edition"));
    onOpen(edit);
    edit->addAction(a(Cmd::CopyContacts));
    edit->addAction(a(Cmd::PasteContacts));
    edit->addSeparator();
    edit->addAction(a(Cmd::NewContact));
    edit->addAction(a(Cmd::EditContact));
    edit->addAction(a(Cmd::DeleteContacts));
    edit->addSeparator();
    edit->addAction(a(Cmd::Alarms));
    edit->addAction(a(Cmd::Search));
    edit->addAction(a(Cmd::SelectAll));
    edit->addSeparator();
    QMenu* mailing = edit->addMenu(QStringLiteral("P&ublipostage"));
    mailing->addAction(a(Cmd::PostalMailing));
    mailing->addAction(a(Cmd::ElectronicMailing));
    edit->addAction(a(Cmd::ManualEnvelope));
    edit->addAction(a(Cmd::Telephone));
    edit->addAction(a(Cmd::SendEmail));

    QMenu* contact = menuBar()->addMenu(QStringLiteral("&Abonné"));
    onOpen(contact);
    contact->addAction(a(Cmd::NewSubItem));
    contact->addAction(a(Cmd::EditSubItem));
    contact->addAction(a(Cmd::DeleteSubItems));
    contact->addAction(a(Cmd::SubItemUp));
    contact->addAction(a(Cmd::SubItemDown));
    contact->addSeparator();
    contact->addAction(a(Cmd::Call));
    contact->addAction(a(Cmd::UseAddress));
    contact->addSeparator();
    QMenu* copy = contact->addMenu(QStringLiteral("&Copier"));
    copy->addAction(a(Cmd::CopySubItems));
    copy->addAction(a(Cmd::CopyPhoto));
    copy->addAction(a(Cmd::CopyVoice));
    QMenu* paste = contact->addMenu(QStringLiteral("C&oller"));
    paste->addAction(a(Cmd::PasteSubItems));
    paste->addAction(a(Cmd::PastePhoto));
    paste->addAction(a(Cmd::PasteVoice));
    contact->addSeparator();
    contact->addAction(a(Cmd::SavePhoto));
    contact->addAction(a(Cmd::ErasePhoto));
    contact->addSeparator();
    contact->addAction(a(Cmd::PlayVoice));
    contact->addAction(a(Cmd::SaveVoice));
    contact->addAction(a(Cmd::EraseVoice));

    QMenu* tools = menuBar()->addMenu(QStringLiteral("&Outils"));
    onOpen(tools);
    tools->addAction(a(Cmd::ManageLists));
    tools->addAction(a(Cmd::EnvelopeFormats));
    tools->addAction(a(Cmd::CountryList));
    tools->addAction(a(Cmd::PhoneSettings));
    tools->addSeparator();
    tools->addAction(a(Cmd::StartupCheck));
    tools->addAction(a(Cmd::Language));
    tools->addAction(a(Cmd::Preferences));
    tools->addSeparator();
    tools->addAction(a(Cmd::AlwaysOnTop));

    QMenu* help = menuBar()->addMenu(QStringLiteral("&?"));
    onOpen(help);
    help->addAction(a(Cmd::Help));
    help->addSeparator();
    help->addAction(a(Cmd::About));

    // The "Abonnés" pop-up of the contact list and of the window.
    m_contactMenu = new QMenu(QStringLiteral("Abonnés"), this);
    onOpen(m_contactMenu);
    m_contactMenu->addAction(a(Cmd::NewContact));
    m_contactMenu->addAction(a(Cmd::EditContact));
    m_contactMenu->addAction(a(Cmd::DeleteContacts));
    m_contactMenu->addSeparator();
    m_contactMenu->addAction(a(Cmd::CopyContacts));
    m_contactMenu->addAction(a(Cmd::PasteContacts));
    m_contactMenu->addSeparator();
    m_contactMenu->addAction(a(Cmd::Alarms));
    m_contactMenu->addAction(a(Cmd::Search));
    m_contactMenu->addAction(a(Cmd::SelectAll));
    m_contactMenu->addSeparator();
    m_contactMenu->addAction(a(Cmd::PrintCurrent));
    m_contactMenu->addAction(a(Cmd::SendEmail));
    m_contactMenu->addAction(a(Cmd::PlayVoice));
}

void CZorvikDlg::buildToolBar()
{
    m_toolbar = addToolBar(QStringLiteral("Barre d'outils"));
    m_toolbar->setObjectName(QStringLiteral("MainToolBar"));
    m_toolbar->setMovable(false);
    m_toolbar->setFloatable(false);
    m_toolbar->setIconSize(QSize(16, 16));
    m_toolbar->toggleViewAction()->setEnabled(false);
    static constexpr int layout[] = {Cmd::FileOpen,      Cmd::FileSave,    0,
                                     Cmd::PrintCurrent,  Cmd::PrintSelection, 0,
                                     Cmd::NewContact,    Cmd::EditContact, Cmd::DeleteContacts, 0,
                                     Cmd::NewSubItem,    Cmd::EditSubItem, Cmd::DeleteSubItems, Cmd::SubItemUp,
                                     Cmd::SubItemDown,   0,
                                     Cmd::Call,          Cmd::UseAddress,  Cmd::SendEmail, 0,
                                     Cmd::PlayVoice,     Cmd::Alarms,      0,
                                     Cmd::Search,        0,
                                     Cmd::ManageLists,   Cmd::EnvelopeFormats, Cmd::CountryList, 0,
                                     Cmd::PhoneSettings, 0,
                                     Cmd::AlwaysOnTop};
    for (int id : layout) {
        if (id == 0)
            m_toolbar->addSeparator();
        else
            m_toolbar->addAction(m_actions.value(id));
    }
}

void CZorvikDlg::buildPanel()
{
    m_panel = new MainPanel(m_layout, this);
    setCentralWidget(m_panel);
    DialogUnits du = dialogUnits(m_panel->font());

    auto* listLabel = new QLabel(QStringLiteral("&Liste:"), m_panel);
    listLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_listFilter = new QComboBox(m_panel);
    m_listFilter->setObjectName(QStringLiteral("1035"));
    m_listFilter->setMaxVisibleItems(20);
    listLabel->setBuddy(m_listFilter);
    m_alarmLabel = new QLabel(QStringLiteral("<Abonnés présentant une alarme>"), m_panel);
    m_searchLabel = new QLabel(QStringLiteral("<Résultats de la recherche>"), m_panel);
    m_alarmLabel->hide();
    m_searchLabel->hide();
    m_contacts = new CGfxListControl(m_panel);
    m_contacts->setObjectName(QStringLiteral("AbonneList"));

    m_title = new QLineEdit(m_panel);
    m_title->setReadOnly(true);
    QFont titleFont = m_title->font();
    titleFont.setBold(true);
    m_title->setFont(titleFont);
    m_title->setAlignment(Qt::AlignCenter);
    m_annotation = new QLabel(m_panel);
    m_annotation->setAlignment(Qt::AlignCenter);
    m_annotation->setTextFormat(Qt::PlainText);
    auto makeLabel = [this](const QString& text) {
        auto* label = new QLabel(text, m_panel);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        return label;
    };
    auto* professionLabel = makeLabel(QStringLiteral("Profess&ion:"));
    auto* companyLabel = makeLabel(QStringLiteral("Ent&reprise:"));
    auto* serviceLabel = makeLabel(QStringLiteral("&Service:"));
    auto* notesLabel = makeLabel(QStringLiteral("No&tes:"));
    notesLabel->setAlignment(Qt::AlignRight | Qt::AlignTop);
    m_profession = new QLineEdit(m_panel);
    m_company = new QLineEdit(m_panel);
    m_service = new QLineEdit(m_panel);
    m_notes = new QPlainTextEdit(m_panel);
    m_notes->setTabChangesFocus(true);
    professionLabel->setBuddy(m_profession);
    companyLabel->setBuddy(m_company);
    serviceLabel->setBuddy(m_service);
    notesLabel->setBuddy(m_notes);
    for (QWidget* field : {static_cast<QWidget*>(m_profession), static_cast<QWidget*>(m_company),
                           static_cast<QWidget*>(m_service), static_cast<QWidget*>(m_notes)})
        field->installEventFilter(this);
    m_photo = new PhotoFrame(m_panel);

    m_tabs = new QTabWidget(m_panel);
    // At the smallest size the six tabs share the width rather than scroll.
    m_tabs->setUsesScrollButtons(false);
    m_tabs->setElideMode(Qt::ElideNone);
    m_tabs->setIconSize(QSize(16, 16));
    const QList<QIcon> tabIcons = ZorvikIcons::tabImages();
    m_tabs->addTab(buildPhonesPage(), tabIcons[0], StringTable::text(990));
    m_tabs->addTab(buildAddressesPage(), tabIcons[1], StringTable::text(991));
    m_tabs->addTab(buildAlarmsPage(), tabIcons[2], StringTable::text(992));
    m_tabs->addTab(buildDossierPage(), tabIcons[3], StringTable::text(993));
    m_tabs->addTab(buildListsPage(), tabIcons[4], StringTable::text(994));
    m_tabs->addTab(buildKeysPage(), tabIcons[5], StringTable::text(995));

    // The six tab titles must fit the tab control at the smallest size: with a font wider than
    // the one the window was designed for, the whole panel grows in proportion.
    const int tabsNeeded = m_tabs->tabBar()->sizeHint().width() + 8;
    while (du.rect(0, 0, 301, 0).width() < tabsNeeded)
        ++du.baseX;
    m_layout.setBaseSize(du.rect(0, 0, 430, 231).size());

    // One-line fields keep the height of the title line whatever the window's height.
    const QRect titleRect = du.rect(130, 3, 206, 14);
    m_layout.setLineHeight(titleRect.height());
    m_layout.add(listLabel, du.rect(1, 3, 18, 14), true);
    m_layout.add(m_listFilter, du.rect(19, 3, 107, 14), true);
    m_layout.add(m_alarmLabel, du.rect(19, 5, 107, 10), true);
    m_layout.add(m_searchLabel, du.rect(27, 5, 99, 10), true);
    m_layout.add(m_contacts, du.rect(0, 18, 126, 212));
    m_layout.add(m_title, titleRect, true);
    m_layout.add(m_annotation, du.rect(130, 19, 206, 9));
    m_layout.add(professionLabel, du.rect(128, 30, 40, 14), true);
    m_layout.add(m_profession, du.rect(170, 30, 166, 14), true);
    m_layout.add(companyLabel, du.rect(128, 45, 40, 14), true);
    m_layout.add(m_company, du.rect(170, 45, 166, 14), true);
    m_layout.add(serviceLabel, du.rect(128, 60, 40, 14), true);
    m_layout.add(m_service, du.rect(170, 60, 166, 14), true);
    m_layout.add(notesLabel, du.rect(128, 78, 40, 10));
    m_layout.add(m_notes, du.rect(170, 77, 166, 41));
    m_layout.add(m_photo, du.rect(342, 5, 84, 94));
    m_layout.add(m_tabs, du.rect(128, 120, 301, 110));

    connect(m_listFilter, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_filling)
            onFilterChanged();
    });
    connect(m_contacts, &CGfxListControl::currentRowChanged, this, &CZorvikDlg::onContactRowChanged);
    connect(m_contacts, &CGfxListControl::rowSelectionChanged, this, &CZorvikDlg::scheduleCommandUpdate);
    connect(m_contacts, &CGfxListControl::rowDoubleClicked, this, &CZorvikDlg::onContactDoubleClicked);
    connect(m_contacts, &CGfxListControl::columnsReordered, this, [this] {
        const int current = currentContact();
        refillContactList();
        selectContact(current);
    });
    connect(m_contacts, &CGfxListControl::columnsChanged, this, [this] {
        const int current = currentContact();
        refillContactList();
        selectContact(current);
    });
    m_contacts->setKeyHandler([this](QKeyEvent* event) { return onContactKey(event); });
    m_contacts->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_contacts, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { contactMenu()->popup(m_contacts->viewport()->mapToGlobal(pos)); });
    connect(m_tabs, &QTabWidget::currentChanged, this, &CZorvikDlg::onTabChanged);

    setTabOrder(m_listFilter, m_contacts);
    setTabOrder(m_contacts, m_profession);
    setTabOrder(m_profession, m_company);
    setTabOrder(m_company, m_service);
    setTabOrder(m_service, m_notes);
    setTabOrder(m_notes, m_tabs);
}

QWidget* CZorvikDlg::buildPhonesPage()
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(3, 3, 3, 3);
    m_phones = new CGfxListControl(page);
    m_phones->setObjectName(QStringLiteral("TelephoneList"));
    layout->addWidget(m_phones);
    m_phones->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_phones, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { showSubListMenu(m_phones, pos); });
    return page;
}

QWidget* CZorvikDlg::buildAddressesPage()
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(3, 3, 3, 3);
    m_addresses = new CGfxListControl(page);
    m_addresses->setObjectName(QStringLiteral("AdresseList"));
    layout->addWidget(m_addresses);
    m_addresses->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_addresses, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { showSubListMenu(m_addresses, pos); });
    return page;
}

QWidget* CZorvikDlg::buildAlarmsPage()
{
    auto* page = new QWidget;
    auto* grid = new QGridLayout(page);
    grid->setContentsMargins(3, 3, 3, 3);
    m_datesRadio = new QRadioButton(QStringLiteral("Dates de naissances, fêtes..."), page);
    m_alarmsRadio = new QRadioButton(QStringLiteral("Alarmes"), page);
    m_datesRadio->setChecked(true);
    m_dates = new CGfxListControl(page);
    m_dates->setObjectName(QStringLiteral("DatesNaissancesList"));
    m_alarms = new CGfxListControl(page);
    m_alarms->setObjectName(QStringLiteral("AlarmesList"));
    grid->addWidget(m_datesRadio, 0, 0);
    grid->addWidget(m_alarmsRadio, 0, 1);
    grid->addWidget(m_dates, 1, 0);
    grid->addWidget(m_alarms, 1, 1);
    grid->setColumnStretch(0, 168);
    grid->setColumnStretch(1, 125);
    // Working in one list makes it the one the sub-item commands act on.
    connect(m_dates, &CGfxListControl::rowSelectionChanged, this, [this] {
        if (!m_dates->selectedRows().isEmpty()) {
            m_datesRadio->setChecked(true);
            m_alarms->clearSelection();
        }
        scheduleCommandUpdate();
    });
    connect(m_alarms, &CGfxListControl::rowSelectionChanged, this, [this] {
        if (!m_alarms->selectedRows().isEmpty()) {
            m_alarmsRadio->setChecked(true);
            m_dates->clearSelection();
        }
        scheduleCommandUpdate();
    });
    for (CGfxListControl* list : {m_dates, m_alarms}) {
        list->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(list, &QWidget::customContextMenuRequested, this, [this, list](const QPoint& pos) {
            (list == m_dates ? m_datesRadio : m_alarmsRadio)->setChecked(true);
            showSubListMenu(list, pos);
        });
    }
    connect(m_datesRadio, &QRadioButton::toggled, this, &CZorvikDlg::scheduleCommandUpdate);
    return page;
}

QWidget* CZorvikDlg::buildDossierPage()
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(3, 3, 3, 3);
    auto* bar = new QHBoxLayout;
    m_fontBox = new QFontComboBox(page);
    m_sizeBox = new QComboBox(page);
    for (int size : {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72})
        m_sizeBox->addItem(QString::number(size));
    m_sizeBox->setCurrentText(QStringLiteral("10"));
    m_formatBar = new QToolBar(page);
    m_formatBar->setIconSize(QSize(16, 16));
    for (const char* name : {"Gras", "Italique", "Souligné"}) {
        QAction* act = m_formatBar->addAction(QString::fromUtf8(name).left(1));
        act->setToolTip(QString::fromUtf8(name));
    }
    bar->addWidget(m_fontBox, 3);
    bar->addWidget(m_sizeBox, 1);
    bar->addWidget(m_formatBar, 3);
    m_dossier = new QTextEdit(page);
    m_dossier->setReadOnly(true);
    m_dossier->setAcceptRichText(false);
    // The rich-text editing of the dossier is not available yet; its controls stay inactive.
    m_fontBox->setEnabled(false);
    m_sizeBox->setEnabled(false);
    m_formatBar->setEnabled(false);
    layout->addLayout(bar);
    layout->addWidget(m_dossier);
    return page;
}

QWidget* CZorvikDlg::buildListsPage()
{
    auto* page = new QWidget;
    auto* layout = new QHBoxLayout(page);
    layout->setContentsMargins(3, 3, 3, 3);
    m_listsCheck = new QListWidget(page);
    layout->addStretch(49);
    layout->addWidget(m_listsCheck, 196);
    layout->addStretch(49);
    connect(m_listsCheck, &QListWidget::itemChanged, this, [this] {
        if (!m_filling)
            onListCheckChanged();
    });
    return page;
}

QWidget* CZorvikDlg::buildKeysPage()
{
    auto* page = new QWidget;
    auto* grid = new QGridLayout(page);
    grid->setContentsMargins(3, 3, 3, 3);
    auto* titleLabel = new QLabel(QStringLiteral("&Intitulé:"), page);
    m_keyTitles = new QComboBox(page);
    titleLabel->setBuddy(m_keyTitles);
    auto* textLabel = new QLabel(QStringLiteral("Clé ou &mot de passe:"), page);
    m_keyText = new QPlainTextEdit(page);
    m_keyText->installEventFilter(this);
    textLabel->setBuddy(m_keyText);
    auto* buttons = new QVBoxLayout;
    for (const char* text : {"&Ajouter...", "Re&nommer...", "Su&pprimer", "--> &Copier"}) {
        auto* button = new QPushButton(QString::fromUtf8(text), page);
        button->setEnabled(false);
        buttons->addWidget(button);
        const int which = int(m_keyButtons.size());
        if (which < 3) {
            connect(button, &QPushButton::clicked, this, [this, which] {
                commitPendingEdits();
                if (m_keyHandlers[which])
                    m_keyHandlers[which]();
            });
        }
        m_keyButtons.append(button);
    }
    buttons->addStretch();
    grid->addWidget(titleLabel, 0, 0);
    grid->addWidget(m_keyTitles, 0, 1);
    grid->addWidget(textLabel, 1, 0, Qt::AlignTop);
    grid->addWidget(m_keyText, 1, 1);
    grid->addLayout(buttons, 0, 2, 2, 1);
    grid->setColumnStretch(1, 1);
    connect(m_keyTitles, &QComboBox::currentIndexChanged, this, [this](int index) {
        const auto& contacts = document().contacts;
        if (m_shownContact >= 0 && m_shownContact < contacts.size() && index >= 0
            && index < contacts[m_shownContact].keys.size())
            m_keyText->setPlainText(contacts[m_shownContact].keys[index].secret);
        else
            m_keyText->clear();
        scheduleCommandUpdate();
    });
    return page;
}

void CZorvikDlg::setKeyHandlers(std::function<void()> add, std::function<void()> rename, std::function<void()> remove)
{
    m_keyHandlers[0] = std::move(add);
    m_keyHandlers[1] = std::move(rename);
    m_keyHandlers[2] = std::move(remove);
    updateCommandStates();
}

void CZorvikDlg::refreshKeys(int select)
{
    const auto& contacts = document().contacts;
    const bool has = m_shownContact >= 0 && m_shownContact < contacts.size();
    m_filling = true;
    m_keyTitles->clear();
    if (has) {
        for (const auto& key : contacts[m_shownContact].keys)
            m_keyTitles->addItem(key.title);
    }
    m_filling = false;
    const int count = m_keyTitles->count();
    m_keyTitles->setCurrentIndex(select >= 0 && select < count ? select : (count > 0 ? 0 : -1));
    const int index = m_keyTitles->currentIndex();
    if (has && index >= 0)
        m_keyText->setPlainText(contacts[m_shownContact].keys[index].secret);
    else
        m_keyText->clear();
    updateCommandStates();
}

void CZorvikDlg::declareColumns()
{
    using D = GfxColumnDef;
    const QList<QList<QIcon>> images = ZorvikIcons::allImageLists();
    const QList<QIcon> headerIcons = ZorvikIcons::headerIcons();
    const int imageFlags = D::ImageColumn | D::Unused80 | D::FixedWidth | D::HeaderImage;
    const int textFlags = D::Unused80;
    const QString none;
    auto empty = [](CGfxListControl* list) {
        list->declareColumn(0, QString(), QString(), D::Left, 0, D::Unused80 | D::FixedWidth, -1);
    };

    CGfxListControl* c = m_contacts;
    empty(c);
    c->declareColumn(1, none, none, D::Centre, 22, imageFlags | D::Sortable, ZorvikIcons::StatusImages,
                     StringTable::text(1017));
    c->declareColumn(2, StringTable::text(1018), none, D::Left, 180, D::Sortable, -1);
    c->declareColumn(3, StringTable::text(1143), none, D::Left, 100, D::Sortable, -1);
    c->declareColumn(4, StringTable::text(1144), none, D::Left, 80, D::Sortable, -1);
    c->declareColumn(5, StringTable::text(1145), none, D::Left, 80, D::Sortable, -1);
    c->declareColumn(6, StringTable::text(1146), none, D::Left, 80, D::Sortable, -1);
    c->declareColumn(7, StringTable::text(1148), none, D::Left, 50, D::Sortable, -1);

    CGfxListControl* p = m_phones;
    empty(p);
    p->declareColumn(1, none, none, D::Centre, 22, imageFlags, ZorvikIcons::PhoneTypeImages,
                     QStringLiteral("Type de numéro"));
    p->declareColumn(2, none, none, D::Centre, 22, imageFlags, ZorvikIcons::PrintImages, StringTable::text(1017));
    p->declareColumn(3, none, none, D::Centre, 22, imageFlags, ZorvikIcons::NumberingImages,
                     QStringLiteral("Numérotation"));
    p->declareColumn(4, QStringLiteral("Appel vers"), none, D::Left, 130, textFlags, -1);
    p->declareColumn(5, QStringLiteral("Numéro"), none, D::Left, 110, textFlags, -1);
    p->declareColumn(6, QStringLiteral("Zone / Cmd."), none, D::Left, 50, textFlags, -1);
    p->declareColumn(7, QStringLiteral("Pays"), none, D::Left, 60, textFlags, -1);

    CGfxListControl* ad = m_addresses;
    empty(ad);
    ad->declareColumn(1, none, none, D::Centre, 22, imageFlags, ZorvikIcons::AddressTypeImages,
                      QStringLiteral("Type d'adresse"));
    ad->declareColumn(2, none, none, D::Centre, 22, imageFlags, ZorvikIcons::PrintImages, StringTable::text(1017));
    ad->declareColumn(3, none, none, D::Centre, 22, imageFlags, ZorvikIcons::CountryAtEndImages,
                      QStringLiteral("Utiliser pays"));
    ad->declareColumn(4, QStringLiteral("Destination"), none, D::Left, 130, textFlags, -1);
    ad->declareColumn(5, QStringLiteral("Adresse"), none, D::Left, 200, textFlags, -1);
    ad->declareColumn(6, QStringLiteral("Pays"), none, D::Left, 70, textFlags, -1);

    CGfxListControl* d = m_dates;
    empty(d);
    d->declareColumn(1, none, none, D::Centre, 22, imageFlags, ZorvikIcons::AlarmStatusImages,
                     QStringLiteral("Status de l'alarme"));
    d->declareColumn(2, none, none, D::Centre, 22, imageFlags, ZorvikIcons::DateTypeImages,
                     QStringLiteral("Type de date"));
    d->declareColumn(3, QStringLiteral("Date"), none, D::Centre, 71, textFlags, -1);
    d->declareColumn(4, none, none, D::Centre, 22, imageFlags, ZorvikIcons::WarnImages,
                     QStringLiteral("Prévenir pour l'anniversaire"));
    d->declareColumn(5, QStringLiteral("Jours"), none, D::Centre, 50, textFlags, -1);
    d->declareColumn(6, StringTable::text(1143), none, D::Left, 80, textFlags, -1);

    CGfxListControl* al = m_alarms;
    empty(al);
    al->declareColumn(1, none, none, D::Centre, 22, imageFlags, ZorvikIcons::AlarmStatusImages,
                      QStringLiteral("Status"));
    al->declareColumn(2, QStringLiteral("Date"), none, D::Centre, 71, textFlags, -1);
    al->declareColumn(3, QStringLiteral("Motif"), none, D::Left, 90, textFlags, -1);

    for (CGfxListControl* list : {m_contacts, m_phones, m_addresses, m_dates, m_alarms}) {
        list->columnSet().showAll();
        list->attachImageLists(images, headerIcons);
        list->setRowHeight(CGfxListControl::DefaultRowHeight);
        list->setStyleBits(CGfxListControl::ImageCells | CGfxListControl::ShowTips);
        connect(list, &CGfxListControl::rowSelectionChanged, this, &CZorvikDlg::scheduleCommandUpdate);
        connect(list, &CGfxListControl::currentRowChanged, this, &CZorvikDlg::scheduleCommandUpdate);
        if (list != m_contacts) {
            // A changed column set shows the same rows again, keeping the focused one.
            auto refill = [this, list] {
                const int focused = list->focusedRow();
                refreshSubItemLists();
                list->selectRow(focused);
            };
            connect(list, &CGfxListControl::columnsReordered, this, refill);
            connect(list, &CGfxListControl::columnsChanged, this, refill);
        }
    }
    m_contacts->setStyleBits(CGfxListControl::AllowSort);
}

void CZorvikDlg::loadColumnLayouts()
{
    const QList<CGfxListControl*> lists{m_phones, m_addresses, m_dates, m_alarms, m_contacts};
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
    const QList<CGfxListControl*> lists{m_phones, m_addresses, m_dates, m_alarms, m_contacts};
    for (int i = 0; i < lists.size(); ++i)
        lists[i]->save(m_settings, listNames()[i]);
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

    readPlacement();
    m_options[SymboliseCRInAddress] = m_settings.setting(QStringLiteral("SymboliseCRInAddress"), 1);
    m_options[CopyAddressWithFirstLine] = m_settings.setting(QStringLiteral("CopyAddressWithFirstLine"), 0);
    m_options[CopyAddressWithCountry] = m_settings.setting(QStringLiteral("CopyAddressWithCountry"), 0);
    m_options[CopyEmailWithAddbook] = m_settings.setting(QStringLiteral("CopyEmailWithAddbook"), 1);
    selectContact(-1);
    if (due) {
        m_alarmSound->play();
        setAlarmView(true);
    }
    if (startMode == DocumentSession::StartNone && m_settings.setting(QStringLiteral("ReloadLastOpenedFile"), 0) != 0
        && !m_session->recentFiles().isEmpty()) {
        // Once the window is shown, as if the first recent-file entry had been chosen.
        QTimer::singleShot(0, this, [this] { runCommand(Cmd::RecentFirst); });
    }
    updateCommandStates();
    return true;
}

void CZorvikDlg::readPlacement()
{
    const int x = m_settings.setting(QStringLiteral("WindowPosX"), 50);
    const int y = m_settings.setting(QStringLiteral("WindowPosY"), 30);
    int cx = m_settings.setting(QStringLiteral("WindowSizeX"), -1);
    int cy = m_settings.setting(QStringLiteral("WindowSizeY"), -1);
    if (cx < 0 || cy < 0) {
        cx = width();
        cy = height();
    }
    m_topMost = m_settings.setting(QStringLiteral("WindowTopMost"), 0) != 0;
    applyTopMost();
    move(x, y);
    resize(QSize(cx, cy).expandedTo(minimumSize()));
    m_normalPos = QPoint(x, y);
    m_normalSize = size();
    if (m_settings.setting(QStringLiteral("WindowMaximized"), 0) != 0)
        setWindowState(windowState() | Qt::WindowMaximized);
}

void CZorvikDlg::writeSettings()
{
    saveColumnLayouts();
    m_settings.setSetting(QStringLiteral("WindowPosX"), m_normalPos.x());
    m_settings.setSetting(QStringLiteral("WindowPosY"), m_normalPos.y());
    m_settings.setSetting(QStringLiteral("WindowSizeX"), m_normalSize.width());
    m_settings.setSetting(QStringLiteral("WindowSizeY"), m_normalSize.height());
    m_settings.setSetting(QStringLiteral("WindowMaximized"), isMaximized() ? 1 : 0);
    m_settings.setSetting(QStringLiteral("WindowTopMost"), m_topMost ? 1 : 0);
    m_settings.setSetting(QStringLiteral("SymboliseCRInAddress"), m_options[SymboliseCRInAddress]);
    m_settings.setSetting(QStringLiteral("CopyAddressWithFirstLine"), m_options[CopyAddressWithFirstLine]);
    m_settings.setSetting(QStringLiteral("CopyAddressWithCountry"), m_options[CopyAddressWithCountry]);
    m_settings.setSetting(QStringLiteral("CopyEmailWithAddbook"), m_options[CopyEmailWithAddbook]);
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

// ---------------------------------------------------------------- commands

void CZorvikDlg::setCommandHandler(int id, std::function<void()> handler)
{
    m_handlers.insert(id, std::move(handler));
    updateCommandStates();
}

bool CZorvikDlg::commandAvailable(int id) const
{
    return ownCommand(id) || m_handlers.contains(id);
}

int CZorvikDlg::currentContact() const
{
    const int row = m_contacts->focusedRow();
    return row >= 0 ? int(m_contacts->itemData(row)) : -1;
}

CGfxListControl* CZorvikDlg::currentSubList() const
{
    switch (m_tabs->currentIndex()) {
    case TabPhones:
        return m_phones;
    case TabAddresses:
        return m_addresses;
    case TabAlarms:
        return m_datesRadio->isChecked() ? m_dates : m_alarms;
    default:
        return nullptr;
    }
}

int CZorvikDlg::subListFocusedRow() const
{
    CGfxListControl* list = currentSubList();
    return list ? list->focusedRow() : -1;
}

bool CZorvikDlg::subListHasSelection() const
{
    CGfxListControl* list = currentSubList();
    return list && !list->selectedRows().isEmpty();
}

bool CZorvikDlg::ruleHolds(int id) const
{
    const CommandDef* def = CommandTable::find(id);
    if (!def)
        return true;
    const int current = currentContact();
    const bool hasCurrent = current >= 0 && current < document().contacts.size();
    const bool rowSelected = !m_contacts->selectedRows().isEmpty();
    const int tab = m_tabs->currentIndex();
    const bool subTab = tab == TabPhones || tab == TabAddresses || tab == TabAlarms;
    switch (def->rule) {
    case CommandRule::Always:
        return true;
    case CommandRule::Current:
        return hasCurrent;
    case CommandRule::RowSelected:
        return rowSelected;
    case CommandRule::CurrentAndRowSelected:
        return hasCurrent && rowSelected;
    case CommandRule::HasContacts:
        return !document().contacts.isEmpty();
    case CommandRule::NotAlarmView:
        return !m_alarmView;
    case CommandRule::NotSearchView:
        return !m_searchView;
    case CommandRule::SubListCurrent:
        return hasCurrent && subTab;
    case CommandRule::SubListFocused:
        return hasCurrent && subTab && subListFocusedRow() >= 0;
    case CommandRule::SubListSelected:
        return hasCurrent && subTab && subListHasSelection();
    case CommandRule::PhoneFocused:
        return hasCurrent && tab == TabPhones && m_phones->focusedRow() >= 0;
    case CommandRule::AddressFocused:
        return hasCurrent && tab == TabAddresses && m_addresses->focusedRow() >= 0;
    case CommandRule::CurrentHasPhoto:
        return hasCurrent && !document().contacts[current].photo.isEmpty();
    case CommandRule::CurrentHasVoice:
        return hasCurrent && !document().contacts[current].voice.isEmpty();
    case CommandRule::ImageOnClipboard:
    case CommandRule::WaveOnClipboard:
        // The part that pastes decides what it accepts; it only runs for a current contact.
        return hasCurrent;
    case CommandRule::ContactsOnClipboard:
    case CommandRule::SubItemsOnClipboard:
        return true;
    }
    return true;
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
    for (auto it = m_actions.cbegin(); it != m_actions.cend(); ++it) {
        const int id = it.key();
        if (id >= Cmd::RecentFirst && id <= Cmd::RecentLast)
            continue;
        it.value()->setEnabled(commandAvailable(id) && ruleHolds(id));
    }
    m_actions.value(Cmd::AlwaysOnTop)->setChecked(m_topMost);
    m_actions.value(Cmd::Alarms)->setChecked(m_alarmView);
    m_actions.value(Cmd::Search)->setChecked(m_searchView);
    if (!m_keyTitles || m_keyButtons.size() < 3) {
        updateCount();
        return;
    }
    const bool shown = m_shownContact >= 0 && m_shownContact < document().contacts.size();
    const int key = m_keyTitles->currentIndex();
    const bool hasKey = shown && key >= 0 && key < document().contacts[m_shownContact].keys.size();
    m_keyButtons[0]->setEnabled(shown && m_keyHandlers[0] != nullptr);
    m_keyButtons[1]->setEnabled(hasKey && m_keyHandlers[1] != nullptr);
    m_keyButtons[2]->setEnabled(hasKey && m_keyHandlers[2] != nullptr);
    m_keyText->setReadOnly(!hasKey);
    updateCount();
}

bool CZorvikDlg::runCommand(int id)
{
    QAction* action = m_actions.value(id);
    if (action && !(id >= Cmd::RecentFirst && id <= Cmd::RecentLast)) {
        updateCommandStates();
        if (!action->isEnabled())
            return false;
    }
    using O = DocumentSession::Outcome;
    switch (id) {
    case Cmd::FileNew:
        afterDocumentChange(m_session->newDocument(), false);
        return true;
    case Cmd::FileOpen: {
        const O outcome = m_session->openCommand();
        afterDocumentChange(outcome, outcome == O::Done);
        return true;
    }
    case Cmd::FileSave:
        m_session->save();
        return true;
    case Cmd::FileSaveAs:
        m_session->saveAs();
        return true;
    case Cmd::IncludeFile:
    case Cmd::ImportVersion10: {
        const int filter = m_listFilter->currentIndex();
        const quint64 bit = filter > 0 && filter - 1 < document().lists.size() ? document().lists[filter - 1].bit : 0;
        const O outcome = id == Cmd::IncludeFile ? m_session->includeFileCommand(bit)
                                                 : m_session->importVersion10Command(bit);
        if (outcome == O::Done) {
            refillContactList();
            selectContact(-1);
        }
        return true;
    }
    case Cmd::Exit:
        close();
        return true;
    case Cmd::SelectAll:
        selectAll();
        return true;
    case Cmd::AlwaysOnTop:
        toggleTopMost();
        return true;
    case Cmd::Alarms:
        setAlarmView(!m_alarmView);
        return true;
    default:
        break;
    }
    if (id >= Cmd::RecentFirst && id <= Cmd::RecentLast) {
        openRecent(id - Cmd::RecentFirst);
        return true;
    }
    const auto handler = m_handlers.value(id);
    if (!handler)
        return false;
    handler();
    return true;
}

void CZorvikDlg::afterDocumentChange(DocumentSession::Outcome outcome, bool opened)
{
    if (outcome == DocumentSession::Outcome::Cancelled)
        return;
    m_filling = true;
    m_listFilter->setCurrentIndex(0);
    m_filling = false;
    refillListFilter();
    refillContactList();
    selectContact(-1);
    if (opened)
        alertAfterOpen();
    updateCommandStates();
}

void CZorvikDlg::alertAfterOpen()
{
    if (ReminderCheck::alertAfterOpen(document(), *m_clock)) {
        m_alarmSound->play();
        setAlarmView(true);
    }
}

void CZorvikDlg::openRecent(int entry)
{
    const QStringList& recent = m_session->recentFiles();
    if (entry < 0 || entry >= recent.size())
        return;
    const QString path = recent[entry];
    const auto outcome = m_session->openRecent(path);
    afterDocumentChange(outcome, outcome == DocumentSession::Outcome::Done);
}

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
        m_recentActions[0]->setText(QStringLiteral("Fichiers récents"));
        m_recentActions[0]->setVisible(true);
        m_recentActions[0]->setEnabled(false);
    }
}

void CZorvikDlg::selectAll()
{
    QWidget* focus = QApplication::focusWidget();
    for (CGfxListControl* list : {m_contacts, m_phones, m_addresses, m_dates, m_alarms}) {
        if (focus == list) {
            list->selectAllRows();
            return;
        }
    }
    if (auto* line = qobject_cast<QLineEdit*>(focus)) {
        if (line == m_title || line == m_profession || line == m_company || line == m_service) {
            line->selectAll();
            return;
        }
    }
    if (auto* text = qobject_cast<QPlainTextEdit*>(focus); text == m_notes || (text && text == m_keyText)) {
        text->selectAll();
        text->ensureCursorVisible();
        return;
    }
    if (focus == m_dossier) {
        m_dossier->selectAll();
        m_dossier->ensureCursorVisible();
    }
}

void CZorvikDlg::toggleTopMost()
{
    m_topMost = !m_topMost;
    applyTopMost();
    updateCommandStates();
}

void CZorvikDlg::applyTopMost()
{
    const bool wasVisible = isVisible();
    if (bool(windowFlags() & Qt::WindowStaysOnTopHint) == m_topMost)
        return;
    setWindowFlag(Qt::WindowStaysOnTopHint, m_topMost);
    // Changing the flag hides a shown window.
    if (wasVisible)
        show();
}

// ---------------------------------------------------------------- views and lists

void CZorvikDlg::setAlarmView(bool on)
{
    if (m_alarmView == on)
        return;
    if (on)
        setSearchView(false);
    const int current = currentContact();
    m_alarmView = on;
    m_alarmLabel->setVisible(on);
    m_listFilter->setVisible(!on && !m_searchView);
    refillContactList();
    selectContact(current);
    updateCommandStates();
}

void CZorvikDlg::setSearchView(bool on)
{
    if (m_searchView == on)
        return;
    if (on)
        setAlarmView(false);
    const int current = currentContact();
    m_searchView = on;
    m_searchLabel->setVisible(on);
    m_listFilter->setVisible(!on && !m_alarmView);
    refillContactList();
    selectContact(current);
    updateCommandStates();
}

void CZorvikDlg::refillListFilter()
{
    m_filling = true;
    const int selected = std::max(0, m_listFilter->currentIndex());
    m_listFilter->clear();
    m_listFilter->addItem(StringTable::text(1000));
    for (const auto& list : document().lists)
        m_listFilter->addItem(list.name);
    m_listFilter->setCurrentIndex(selected < m_listFilter->count() ? selected : 0);

    m_listsCheck->clear();
    const int current = m_shownContact;
    const quint64 mask = current >= 0 && current < document().contacts.size() ? document().contacts[current].listsMask : 0;
    for (const auto& list : document().lists) {
        auto* item = new QListWidgetItem(list.name, m_listsCheck);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
        item->setCheckState((mask & list.bit) && current >= 0 ? Qt::Checked : Qt::Unchecked);
    }
    m_filling = false;
}

void CZorvikDlg::refillContactList()
{
    const auto& doc = document();
    ContactFilter::Options options;
    options.view = m_alarmView    ? ContactFilter::View::Alarms
                   : m_searchView ? ContactFilter::View::SearchResults
                                  : ContactFilter::View::Contacts;
    const int filter = m_listFilter->currentIndex();
    options.listBit = filter > 0 && filter - 1 < doc.lists.size() ? doc.lists[filter - 1].bit : 0;
    options.now = m_clock->now();
    const QList<int> indices = ContactFilter::rows(doc, options);

    QList<GfxRow> rows;
    rows.reserve(indices.size());
    for (int index : indices) {
        const CAbonne& c = doc.contacts[index];
        GfxRow row;
        row.itemData = index;
        const int picture = m_alarmView ? ReminderStatus::iconIndex(ReminderStatus::ContactStatus(c, options.now))
                                        : (c.printFlag ? 1 : 0);
        row.cells = {QString(), QString::number(picture), c.displayName(), c.annotation, c.profession,
                     c.company, c.service, c.civility};
        rows.append(std::move(row));
    }
    m_contacts->setRows(std::move(rows));
    m_contacts->reapplySort();
    updateCount();
}

void CZorvikDlg::updateCount()
{
    m_countLabel->setText(StringTable::text(1118).replace(QStringLiteral("%d"), QString::number(m_contacts->rowCount())));
}

void CZorvikDlg::selectContact(int index)
{
    m_contacts->clearSelection();
    if (index < 0) {
        m_contacts->selectionModel()->clearCurrentIndex();
        showContact(-1);
        return;
    }
    const int row = m_contacts->rowOfItemData(index);
    if (row < 0) {
        m_contacts->selectionModel()->clearCurrentIndex();
        showContact(-1);
        return;
    }
    m_contacts->selectRow(row);
    m_contacts->ensureRowVisible(row);
    showContact(index);
}

void CZorvikDlg::onContactRowChanged(int row)
{
    if (m_filling)
        return;
    showContact(row >= 0 ? int(m_contacts->itemData(row)) : -1);
    scheduleCommandUpdate();
}

void CZorvikDlg::showContact(int index)
{
    const auto& contacts = document().contacts;
    if (index >= contacts.size())
        index = -1;
    m_shownContact = index;
    m_filling = true;
    const bool has = index >= 0;
    for (QWidget* field : {static_cast<QWidget*>(m_profession), static_cast<QWidget*>(m_company),
                           static_cast<QWidget*>(m_service), static_cast<QWidget*>(m_notes)})
        field->setEnabled(has);
    if (!has) {
        m_title->clear();
        m_annotation->clear();
        m_profession->clear();
        m_company->clear();
        m_service->clear();
        m_notes->clear();
        m_dossier->clear();
        m_keyTitles->clear();
        m_keyText->clear();
        m_photo->setImage(CImage());
        for (int i = 0; i < m_listsCheck->count(); ++i)
            m_listsCheck->item(i)->setCheckState(Qt::Unchecked);
    } else {
        const CAbonne& c = contacts[index];
        m_title->setText(c.titleLine());
        m_title->setCursorPosition(0);
        m_annotation->setText(c.annotation.isEmpty() ? QString() : QStringLiteral("( %1 )").arg(c.annotation));
        m_profession->setText(c.profession);
        m_company->setText(c.company);
        m_service->setText(c.service);
        m_notes->setPlainText(c.notes);
        // A rich-text dossier waits for the dossier editor to be shown as formatted text.
        if (c.dossierIsRichText())
            m_dossier->clear();
        else
            m_dossier->setPlainText(c.dossier);
        const auto& lists = document().lists;
        for (int i = 0; i < m_listsCheck->count() && i < lists.size(); ++i)
            m_listsCheck->item(i)->setCheckState(c.isMemberOf(lists[i].bit) ? Qt::Checked : Qt::Unchecked);
        m_keyTitles->clear();
        for (const auto& key : c.keys)
            m_keyTitles->addItem(key.title);
        m_keyText->setPlainText(c.keys.isEmpty() ? QString() : c.keys.first().secret);
        CImage photo = c.photo;
        if (photo.isEmpty() && !c.defaultPhoto.isEmpty()) {
            const QString file = DataFolder::file(c.defaultPhoto + QStringLiteral(".img"));
            if (!photo.LoadFile(file))
                photo.clear();
        }
        m_photo->setImage(photo);
    }
    m_filling = false;
    refreshSubItemLists();
    updateDossierTabIcon();
    scheduleCommandUpdate();
}

void CZorvikDlg::updateDossierTabIcon()
{
    const auto& contacts = document().contacts;
    const bool full = m_shownContact >= 0 && !contacts[m_shownContact].dossier.isEmpty();
    m_tabs->setTabIcon(TabDossier, ZorvikIcons::tabImages()[full ? 6 : 3]);
}

void CZorvikDlg::refreshSubItemLists()
{
    const auto& contacts = document().contacts;
    if (m_shownContact < 0 || m_shownContact >= contacts.size()) {
        for (CGfxListControl* list : {m_phones, m_addresses, m_dates, m_alarms})
            list->clearRows();
        return;
    }
    const CAbonne& c = contacts[m_shownContact];
    const QDateTime now = m_clock->now();
    QList<GfxRow> phones;
    for (int i = 0; i < c.phones.size(); ++i) {
        const CTelephone& t = c.phones[i];
        phones.append({i, {QString(), QString::number(t.type), QString::number(t.printFlag ? 1 : 0),
                           QString::number(t.numberingRule), t.annotation, t.number, t.zone,
                           m_countries.GetCountryName(t.countryId)}});
    }
    m_phones->setRows(std::move(phones));

    QList<GfxRow> addresses;
    const bool symbolise = m_options[SymboliseCRInAddress] != 0;
    for (int i = 0; i < c.addresses.size(); ++i) {
        const CAdresse& a = c.addresses[i];
        addresses.append({i, {QString(), QString::number(a.type), QString::number(a.printFlag ? 1 : 0),
                              QString::number(countryPicture(a)), a.firstLine,
                              addressText(a.text, symbolise), m_countries.GetCountryName(a.countryId)}});
    }
    m_addresses->setRows(std::move(addresses));

    QList<GfxRow> dates;
    for (int i = 0; i < c.dates.size(); ++i) {
        const CDateNaissance& d = c.dates[i];
        const int status = ReminderStatus::DateStatus(d, now.date());
        QString text = dateText(d.date);
        if (d.isDayAndMonthOnly())
            text = text.left(5);
        dates.append({i, {QString(), QString::number(ReminderStatus::iconIndex(status)), QString::number(d.type), text,
                          QString::number(d.warnFlag ? 1 : 0),
                          QStringLiteral("%1 - %2").arg(d.daysBefore).arg(d.daysAfter), d.annotation}});
    }
    m_dates->setRows(std::move(dates));

    QList<GfxRow> alarms;
    for (int i = 0; i < c.alarms.size(); ++i) {
        const CAlarme& al = c.alarms[i];
        const int picture = ReminderStatus::AlarmDue(al, now) ? ReminderStatus::iconIndex(ReminderStatus::StatusAlarm) : 0;
        alarms.append({i, {QString(), QString::number(picture), dateText(al.date), al.reason}});
    }
    m_alarms->setRows(std::move(alarms));
}

void CZorvikDlg::onFilterChanged()
{
    const int current = currentContact();
    refillContactList();
    selectContact(current);
}

void CZorvikDlg::onListCheckChanged()
{
    auto& contacts = document().contacts;
    if (m_shownContact < 0 || m_shownContact >= contacts.size())
        return;
    const auto& lists = document().lists;
    quint64 mask = 0;
    for (int i = 0; i < m_listsCheck->count() && i < lists.size(); ++i)
        if (m_listsCheck->item(i)->checkState() == Qt::Checked)
            mask |= lists[i].bit;
    contacts[m_shownContact].listsMask = mask;
    setModified();
}

void CZorvikDlg::onTabChanged(int)
{
    scheduleCommandUpdate();
}

void CZorvikDlg::onContactDoubleClicked(int row, int columnId)
{
    const int index = int(m_contacts->itemData(row));
    auto& contacts = document().contacts;
    if (index < 0 || index >= contacts.size())
        return;
    if (columnId == 1) {
        if (m_alarmView)
            return;
        contacts[index].printFlag = contacts[index].printFlag ? 0 : 1;
        m_contacts->setCellText(row, 1, QString::number(contacts[index].printFlag ? 1 : 0));
        setModified();
    } else if (columnId == 2) {
        runCommand(Cmd::EditContact);
    }
}

bool CZorvikDlg::onContactKey(QKeyEvent* event)
{
    if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))
        return false;
    const int key = event->key();
    QChar typed;
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        typed = QChar(u'A' + (key - Qt::Key_A));
    else if (key >= Qt::Key_0 && key <= Qt::Key_9)
        typed = QChar(u'0' + (key - Qt::Key_0));
    else
        return false;
    const int count = m_contacts->rowCount();
    if (count == 0)
        return false;
    const auto& contacts = document().contacts;
    const int focused = m_contacts->focusedRow();
    const QString wanted(typed);
    for (int step = 1; step <= count; ++step) {
        const int row = ((focused < 0 ? -1 : focused) + step) % count;
        if (row == focused)
            break;
        const int index = int(m_contacts->itemData(row));
        if (index < 0 || index >= contacts.size() || contacts[index].name.isEmpty())
            continue;
        if (Collation::compare(contacts[index].name.left(1), wanted) == 0) {
            m_contacts->ensureRowVisible(row, true);
            m_contacts->selectRow(row);
            break;
        }
    }
    return true;
}

void CZorvikDlg::setModified()
{
    m_session->setModified(true);
}

void CZorvikDlg::commitPendingEdits()
{
    auto& contacts = document().contacts;
    if (m_shownContact < 0 || m_shownContact >= contacts.size())
        return;
    CAbonne& c = contacts[m_shownContact];
    bool changed = false;
    auto store = [&changed](QString& field, const QString& text) {
        if (field != text) {
            field = text;
            changed = true;
        }
    };
    store(c.profession, m_profession->text());
    store(c.company, m_company->text());
    store(c.service, m_service->text());
    store(c.notes, m_notes->toPlainText());
    const int key = m_keyTitles->currentIndex();
    if (key >= 0 && key < c.keys.size() && !m_keyText->isReadOnly())
        store(c.keys[key].secret, m_keyText->toPlainText());
    if (!changed)
        return;
    const int row = m_contacts->rowOfItemData(m_shownContact);
    if (row >= 0) {
        m_contacts->setCellText(row, 4, c.profession);
        m_contacts->setCellText(row, 5, c.company);
        m_contacts->setCellText(row, 6, c.service);
    }
    setModified();
}

bool CZorvikDlg::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusOut
        && (watched == m_profession || watched == m_company || watched == m_service || watched == m_notes
            || watched == m_keyText))
        commitPendingEdits();
    return QMainWindow::eventFilter(watched, event);
}

QMenu* CZorvikDlg::contactMenu()
{
    commitPendingEdits();
    updateCommandStates();
    return m_contactMenu;
}

void CZorvikDlg::contextMenuEvent(QContextMenuEvent* event)
{
    contactMenu()->popup(event->globalPos());
}

void CZorvikDlg::showSubListMenu(CGfxListControl* list, const QPoint& pos)
{
    QMenu menu(this);
    auto a = [this](int id) { return m_actions.value(id); };
    menu.addAction(a(Cmd::NewSubItem));
    menu.addAction(a(Cmd::EditSubItem));
    menu.addAction(a(Cmd::DeleteSubItems));
    menu.addSeparator();
    menu.addAction(a(Cmd::SubItemUp));
    menu.addAction(a(Cmd::SubItemDown));
    menu.addSeparator();
    menu.addAction(a(Cmd::CopySubItems));
    menu.addAction(a(Cmd::PasteSubItems));
    if (list == m_phones) {
        menu.addSeparator();
        menu.addAction(a(Cmd::Call));
    } else if (list == m_addresses) {
        menu.addSeparator();
        menu.addAction(a(Cmd::UseAddress));
    }
    commitPendingEdits();
    updateCommandStates();
    menu.exec(list->viewport()->mapToGlobal(pos));
}
