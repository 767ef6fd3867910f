/*
 * Builds the six tab pages for the shown contact, fills them from the document and reports the
 * user's actions as signals. The contact is looked up by index at each use, so a caller that
 * changes the shown contact has to refill the pages: show() covers the dossier, list membership
 * and keys, refreshSubItems() the four sub-item lists. While m_filling is set, ticks made by the
 * program are not reported as the user's. Typed key text goes back into the contact only through
 * storeKey().
 */
#include "shell/TabPages.h"

#include "app/StringTable.h"
#include "common/CommandTable.h"
#include "common/ZorvikIcons.h"
#include "controls/CGfxListControl.h"
#include "data/ContactDocument.h"
#include "dossier/DossierEditor.h"
#include "lists/ListRows.h"
#include "telephony/CountryTable.h"

#include <QComboBox>
#include <QFontComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTextEdit>
#include <QToolBar>
#include <QVBoxLayout>

TabPages::TabPages(const ContactDocument& document, SettingsStore& settings, std::function<int()> shown,
                   QWidget* panel)
    : QObject(panel)
    , m_document(document)
    , m_shown(std::move(shown))
    , m_settings(settings)
{
    m_tabs = new QTabWidget(panel);
    // At the smallest size the six tabs share the width rather than scroll.
    m_tabs->setUsesScrollButtons(false);
    m_tabs->setElideMode(Qt::ElideNone);
    m_tabs->setIconSize(QSize(16, 16));
    const QList<QIcon> tabIcons = ZorvikIcons::tabImages();
    // The order of these calls fixes the tab indexes, which currentSubList() and
    // updateDossierIcon() compare with the CommandState::Tab constants. Moving a page means
    // changing those as well.
    m_tabs->addTab(buildPhonesPage(), tabIcons[0], StringTable::text(990));
    m_tabs->addTab(buildAddressesPage(), tabIcons[1], StringTable::text(991));
    m_tabs->addTab(buildAlarmsPage(), tabIcons[2], StringTable::text(992));
    m_tabs->addTab(buildDossierPage(), tabIcons[3], StringTable::text(993));
    m_tabs->addTab(buildListsPage(), tabIcons[4], StringTable::text(994));
    m_tabs->addTab(buildKeysPage(), tabIcons[5], StringTable::text(995));
    // Connected after the pages are in, because the first addTab already changes the current tab
    // and would send selectionChanged from a half-built object.
    connect(m_tabs, &QTabWidget::currentChanged, this, &TabPages::selectionChanged);
}

// Asks for the index at each call, so the result follows the selection. It is null when nothing is
// shown or the index lies outside the document's contacts.
const CAbonne* TabPages::shownContact() const
{
    const int index = m_shown();
    return index >= 0 && index < m_document.contacts.size() ? &m_document.contacts[index] : nullptr;
}

CGfxListControl* TabPages::makeSubList(QWidget* page, const QString& name)
{
    auto* list = new CGfxListControl(page);
    list->setObjectName(name);
    list->setContextMenuPolicy(Qt::CustomContextMenu);
    // A right click on dates or alarms first checks that list's radio button, so that
    // currentSubList() already names the clicked list when the menu's commands run.
    connect(list, &QWidget::customContextMenuRequested, this, [this, list](const QPoint& pos) {
        if (list == m_dates || list == m_alarms)
            (list == m_dates ? m_datesRadio : m_alarmsRadio)->setChecked(true);
        // For a scroll area Qt gives the position relative to the viewport, so it is the viewport
        // that maps it to the screen.
        emit subListMenuRequested(list, list->viewport()->mapToGlobal(pos));
    });
    connect(list, &CGfxListControl::rowDoubleClicked, this,
            [this, list](int row, int column) { emit subListDoubleClicked(subListOf(list), row, column); });
    return list;
}

QWidget* TabPages::buildPhonesPage()
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(3, 3, 3, 3);
    m_phones = makeSubList(page, QStringLiteral("TelephoneList"));
    layout->addWidget(m_phones);
    return page;
}

QWidget* TabPages::buildAddressesPage()
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(3, 3, 3, 3);
    m_addresses = makeSubList(page, QStringLiteral("AdresseList"));
    layout->addWidget(m_addresses);
    return page;
}

QWidget* TabPages::buildAlarmsPage()
{
    auto* page = new QWidget;
    auto* grid = new QGridLayout(page);
    grid->setContentsMargins(3, 3, 3, 3);
    m_datesRadio = new QRadioButton(StringTable::text(10030), page);
    m_alarmsRadio = new QRadioButton(StringTable::text(10031), page);
    // Set before the toggled signal is connected and before the two lists exist, since that
    // handler clears the selection of one of them.
    m_datesRadio->setChecked(true);
    m_dates = makeSubList(page, QStringLiteral("DatesNaissancesList"));
    m_alarms = makeSubList(page, QStringLiteral("AlarmesList"));
    grid->addWidget(m_datesRadio, 0, 0);
    grid->addWidget(m_alarmsRadio, 0, 1);
    grid->addWidget(m_dates, 1, 0);
    grid->addWidget(m_alarms, 1, 1);
    // Width is shared in the ratio 168 to 125, so 586 pixels would split into 336 and 250.
    grid->setColumnStretch(0, 168);
    grid->setColumnStretch(1, 125);
    // Working in one list makes it the one the sub-item commands act on.
    connect(m_dates, &CGfxListControl::rowSelectionChanged, this, [this] {
        // The test for an empty selection stops a loop. Selecting an alarm checks the alarm
        // button, which clears the dates; the dates then report a change too, and without the test
        // they would take the choice back.
        if (!m_dates->selectedRows().isEmpty())
            m_datesRadio->setChecked(true);
    });
    connect(m_alarms, &CGfxListControl::rowSelectionChanged, this, [this] {
        if (!m_alarms->selectedRows().isEmpty())
            m_alarmsRadio->setChecked(true);
    });
    // The commands act on one list only: choosing it leaves nothing selected in the other.
    connect(m_datesRadio, &QRadioButton::toggled, this, [this](bool datesChosen) {
        (datesChosen ? m_alarms : m_dates)->clearSelection();
        // Radio buttons with the same parent exclude each other, so the one toggled signal covers
        // a change in either direction.
        emit selectionChanged();
    });
    return page;
}

QWidget* TabPages::buildDossierPage()
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(3, 3, 3, 3);
    m_dossier = new DossierEditor(m_settings, page);
    layout->addWidget(m_dossier);
    connect(m_dossier, &DossierEditor::dossierStored, this, &TabPages::dossierStored);
    // The signal's flag says whether there is content, so the tab's picture follows the typing and
    // does not wait for the text to be stored.
    connect(m_dossier, &DossierEditor::contentChanged, this, &TabPages::updateDossierIcon);
    return page;
}

void TabPages::storeDossier()
{
    m_dossier->store();
}

QWidget* TabPages::buildListsPage()
{
    auto* page = new QWidget;
    auto* layout = new QHBoxLayout(page);
    layout->setContentsMargins(3, 3, 3, 3);
    m_listsCheck = new QListWidget(page);
    // Equal stretches on both sides centre the list, and 196 parts of 294 give it two thirds of
    // the width.
    layout->addStretch(49);
    layout->addWidget(m_listsCheck, 196);
    layout->addStretch(49);
    connect(m_listsCheck, &QListWidget::itemChanged, this, [this] {
        // Setting a tick from code sends itemChanged as well. Without this test, showing a contact
        // would send back masks made of half-filled rows.
        if (m_filling)
            return;
        const auto& lists = m_document.lists;
        // The mask is rebuilt from the rows and not adjusted for the one that changed. Row i
        // stands for lists[i]: with bits 1, 2 and 4 and the first and third rows ticked, the
        // result is 5.
        quint64 mask = 0;
        for (int i = 0; i < m_listsCheck->count() && i < lists.size(); ++i)
            if (m_listsCheck->item(i)->checkState() == Qt::Checked)
                mask |= lists[i].bit;
        emit listsChecked(mask);
    });
    return page;
}

// The order is shared with the button texts in buildKeysPage() and with m_keyButtons, which are
// matched to it by position.
QList<int> TabPages::keyCommands()
{
    return {Cmd::KeyAdd, Cmd::KeyRename, Cmd::KeyDelete, Cmd::KeyCopy};
}

void TabPages::updateKeyControls(const std::function<bool(int id)>& enabled, bool hasKey)
{
    const QList<int> ids = keyCommands();
    for (int i = 0; i < ids.size(); ++i)
        m_keyButtons.value(i)->setEnabled(enabled(ids[i]));
    // Read-only text is also what storeKey() refuses to store, so hasKey decides whether typed
    // text can reach the contact.
    m_keyText->setReadOnly(!hasKey);
}

QWidget* TabPages::buildKeysPage()
{
    auto* page = new QWidget;
    auto* grid = new QGridLayout(page);
    grid->setContentsMargins(3, 3, 3, 3);
    auto* titleLabel = new QLabel(StringTable::text(10032), page);
    m_keyTitles = new QComboBox(page);
    titleLabel->setBuddy(m_keyTitles);
    auto* textLabel = new QLabel(StringTable::text(10033), page);
    m_keyText = new QPlainTextEdit(page);
    textLabel->setBuddy(m_keyText);
    auto* buttons = new QVBoxLayout;
    const QList<int> texts{10034, 10035, 10036, 10037};
    const QList<int> ids = keyCommands();
    for (int i = 0; i < ids.size(); ++i) {
        auto* button = new QPushButton(StringTable::text(texts[i]), page);
        // Stays disabled until updateKeyControls() has been told which commands are available.
        button->setEnabled(false);
        buttons->addWidget(button);
        // Copied for the lambda, because ids is gone by the time the button is clicked.
        const int id = ids[i];
        connect(button, &QPushButton::clicked, this, [this, id] { emit keyCommand(id); });
        m_keyButtons.append(button);
    }
    buttons->addStretch();
    grid->addWidget(titleLabel, 0, 0);
    grid->addWidget(m_keyTitles, 0, 1);
    grid->addWidget(textLabel, 1, 0, Qt::AlignTop);
    grid->addWidget(m_keyText, 1, 1);
    grid->addLayout(buttons, 0, 2, 2, 1);
    grid->setColumnStretch(1, 1);
    // Runs for refills as well as for the user's choice. Clearing the box gives index -1, which
    // empties the text field, so no secret remains on view without its title.
    connect(m_keyTitles, &QComboBox::currentIndexChanged, this, [this](int index) {
        const CAbonne* c = shownContact();
        if (c && index >= 0 && index < c->keys.size())
            showKeyText(c->keys[index].secret);
        else
            showKeyText(QString());
        emit selectionChanged();
    });
    return page;
}

// To be called once after construction: besides the columns it makes the connections at its end,
// and a second call would double those signals. The column numbers are also what the double-click
// handlers in SubItemCommands compare with, for example 2 for the print flag of a phone and 4 for
// the warning of a date, so the two must change together.
void TabPages::declareColumns()
{
    using D = GfxColumnDef;
    const int imageFlags = D::ImageColumn | D::Unused80 | D::FixedWidth | D::HeaderImage;
    const int textFlags = D::Unused80;
    const QString none;
    auto text = [](int id) { return StringTable::text(id); };
    // Column 0 gets no title and a fixed width of 0 in each list, so what the user sees starts at
    // column 1.
    for (CGfxListControl* list : subLists())
        list->declareColumn(0, QString(), QString(), D::Left, 0, D::Unused80 | D::FixedWidth, -1);

    CGfxListControl* p = m_phones;
    p->declareColumn(1, none, none, D::Centre, 22, imageFlags, ZorvikIcons::PhoneTypeImages, text(10040));
    p->declareColumn(2, none, none, D::Centre, 22, imageFlags, ZorvikIcons::PrintImages, text(1017));
    p->declareColumn(3, none, none, D::Centre, 22, imageFlags, ZorvikIcons::NumberingImages, text(10041));
    p->declareColumn(4, text(10042), none, D::Left, 130, textFlags, -1);
    p->declareColumn(5, text(10043), none, D::Left, 110, textFlags, -1);
    p->declareColumn(6, text(10044), none, D::Left, 50, textFlags, -1);
    p->declareColumn(7, text(10045), none, D::Left, 60, textFlags, -1);

    CGfxListControl* ad = m_addresses;
    ad->declareColumn(1, none, none, D::Centre, 22, imageFlags, ZorvikIcons::AddressTypeImages, text(10046));
    ad->declareColumn(2, none, none, D::Centre, 22, imageFlags, ZorvikIcons::PrintImages, text(1017));
    ad->declareColumn(3, none, none, D::Centre, 22, imageFlags, ZorvikIcons::CountryAtEndImages, text(10047));
    ad->declareColumn(4, text(10048), none, D::Left, 130, textFlags, -1);
    ad->declareColumn(5, text(10049), none, D::Left, 200, textFlags, -1);
    ad->declareColumn(6, text(10045), none, D::Left, 70, textFlags, -1);

    CGfxListControl* d = m_dates;
    d->declareColumn(1, none, none, D::Centre, 22, imageFlags, ZorvikIcons::AlarmStatusImages, text(10050));
    d->declareColumn(2, none, none, D::Centre, 22, imageFlags, ZorvikIcons::DateTypeImages, text(10051));
    d->declareColumn(3, text(10052), none, D::Centre, 71, textFlags, -1);
    d->declareColumn(4, none, none, D::Centre, 22, imageFlags, ZorvikIcons::WarnImages, text(10053));
    d->declareColumn(5, text(10054), none, D::Centre, 50, textFlags, -1);
    d->declareColumn(6, text(1143), none, D::Left, 80, textFlags, -1);

    CGfxListControl* al = m_alarms;
    al->declareColumn(1, none, none, D::Centre, 22, imageFlags, ZorvikIcons::AlarmStatusImages, text(10055));
    al->declareColumn(2, text(10052), none, D::Centre, 71, textFlags, -1);
    al->declareColumn(3, text(10056), none, D::Left, 90, textFlags, -1);

    for (CGfxListControl* list : subLists()) {
        // Selection and current row can change separately, and both lead to the one signal.
        connect(list, &CGfxListControl::rowSelectionChanged, this, &TabPages::selectionChanged);
        connect(list, &CGfxListControl::currentRowChanged, this, &TabPages::selectionChanged);
        connect(list, &CGfxListControl::columnsReordered, this, [this, list] { emit columnsChanged(list); });
        connect(list, &CGfxListControl::columnsChanged, this, [this, list] { emit columnsChanged(list); });
    }
}

// Gives the list the sub-item commands act on. On the third tab the radio button decides, not the
// keyboard focus; the dossier, lists and keys tabs have no such list and give null.
CGfxListControl* TabPages::currentSubList() const
{
    switch (m_tabs->currentIndex()) {
    case CommandState::TabPhones:
        return m_phones;
    case CommandState::TabAddresses:
        return m_addresses;
    case CommandState::TabAlarms:
        return m_datesRadio->isChecked() ? m_dates : m_alarms;
    default:
        return nullptr;
    }
}

SubList TabPages::subListOf(const CGfxListControl* list) const
{
    if (!list)
        return SubList::None;
    if (list == m_phones)
        return SubList::Phones;
    if (list == m_addresses)
        return SubList::Addresses;
    // Any other list that is not null counts as the alarms.
    return list == m_dates ? SubList::Dates : SubList::Alarms;
}

// Leaves the four sub-item lists alone; these need a call to refreshSubItems(). Text typed into
// the dossier or a key has to be stored first, as both fields are overwritten here.
void TabPages::show()
{
    const CAbonne* c = shownContact();
    m_filling = true;
    if (!c) {
        m_dossier->showDossier(false, QString());
        m_keyTitles->clear();
        showKeyText(QString());
        for (int i = 0; i < m_listsCheck->count(); ++i)
            m_listsCheck->item(i)->setCheckState(Qt::Unchecked);
    } else {
        m_dossier->showDossier(true, c->dossier);
        const auto& lists = m_document.lists;
        // Bounded by both counts, because the rows match the document's lists only once
        // refillLists() has run.
        for (int i = 0; i < m_listsCheck->count() && i < lists.size(); ++i)
            m_listsCheck->item(i)->setCheckState(c->isMemberOf(lists[i].bit) ? Qt::Checked : Qt::Unchecked);
        m_keyTitles->clear();
        for (const auto& key : c->keys)
            m_keyTitles->addItem(key.title);
        // Set explicitly because the title box sends no index change when it was empty and stays
        // empty, and the text field must be right in that case too.
        showKeyText(c->keys.isEmpty() ? QString() : c->keys.first().secret);
    }
    m_filling = false;
    updateDossierIcon(c && !c->dossier.isEmpty());
}

// Picture 3 is the one the tab was created with; picture 6 replaces it while the dossier has
// content.
void TabPages::updateDossierIcon(bool hasContent)
{
    m_tabs->setTabIcon(CommandState::TabDossier, ZorvikIcons::tabImages()[hasContent ? 6 : 3]);
}

void TabPages::refreshSubItems(const CountryTable& countries, bool symbolise, const QDateTime& now)
{
    const CAbonne* c = shownContact();
    if (!c) {
        for (CGfxListControl* list : subLists())
            list->clearRows();
        return;
    }
    auto fill = [](CGfxListControl* list, const QList<QStringList>& cells) {
        QList<GfxRow> rows;
        rows.reserve(cells.size());
        // Rows are added in array order with the index as their first value. The sub-item commands
        // use the row as the array index, so sorting here would make them act on the wrong record.
        for (int i = 0; i < cells.size(); ++i)
            rows.append({i, cells[i]});
        list->setRows(std::move(rows));
    };
    fill(m_phones, ListRows::phones(*c, countries));
    fill(m_addresses, ListRows::addresses(*c, countries, symbolise));
    // Dates are judged by the day alone, alarms by date and time, both from the same moment passed
    // in by the caller.
    fill(m_dates, ListRows::dates(*c, now.date()));
    fill(m_alarms, ListRows::alarms(*c, now));
}

void TabPages::refreshKeys(int select)
{
    const CAbonne* c = shownContact();
    m_filling = true;
    m_keyTitles->clear();
    if (c) {
        for (const auto& key : c->keys)
            m_keyTitles->addItem(key.title);
    }
    m_filling = false;
    const int count = m_keyTitles->count();
    // A wish outside the range falls back to the first key: of three keys, select 2 chooses the
    // last, while 5 or -1 chooses index 0. Without keys the index is -1.
    m_keyTitles->setCurrentIndex(select >= 0 && select < count ? select : (count > 0 ? 0 : -1));
    const int index = m_keyTitles->currentIndex();
    // Adding the first title already made index 0 current, so choosing 0 sends no signal. The text
    // is therefore shown here in any case.
    if (c && index >= 0)
        showKeyText(c->keys[index].secret);
    else
        showKeyText(QString());
}

void TabPages::showKeyText(const QString& secret)
{
    m_keyText->setPlainText(secret);
    // Read back from the field because the editor has its own form of line breaks: a secret with a
    // carriage return and line feed comes back with the line feed alone. storeKey() compares with
    // this form to recognise real typing.
    m_keyShownAs = m_keyText->toPlainText();
}

// Makes one row for each of the document's lists, in the same order, which the tick handler and
// show() rely on. To be called again when those lists change.
void TabPages::refillLists()
{
    m_filling = true;
    m_listsCheck->clear();
    const CAbonne* c = shownContact();
    const quint64 mask = c ? c->listsMask : 0;
    for (const auto& list : m_document.lists) {
        // Giving the list widget as parent both adds the row and hands over its ownership.
        auto* item = new QListWidgetItem(list.name, m_listsCheck);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
        item->setCheckState((mask & list.bit) && c ? Qt::Checked : Qt::Unchecked);
    }
    m_filling = false;
}

// The contact passed in must be the one on view, since the key's index and text come from the
// controls. Call it before another key or contact is shown, or the typed text is lost. True means
// that the secret was changed and the document needs its modified mark.
bool TabPages::storeKey(CAbonne& c)
{
    const int key = m_keyTitles->currentIndex();
    if (key < 0 || key >= c.keys.size() || m_keyText->isReadOnly())
        return false;
    // Untouched since shown: the secret keeps its bytes, line breaks included.
    const QString text = m_keyText->toPlainText();
    if (text == m_keyShownAs)
        return false;
    // Remembered before storing, so a second call without further typing finds nothing to do.
    m_keyShownAs = text;
    if (c.keys[key].secret == text)
        return false;
    c.keys[key].secret = text;
    return true;
}

// A change of tab sends selectionChanged through the tab widget; choosing the tab already in front
// sends nothing.
void TabPages::selectTab(int tab)
{
    m_tabs->setCurrentIndex(tab);
}

// Compares the focused widget with the lists and the two text fields by pointer. False means that
// the focus is elsewhere, which leaves the key press to the caller.
bool TabPages::selectAllIn(QWidget* focus) const
{
    for (CGfxListControl* list : subLists()) {
        if (focus == list) {
            list->selectAllRows();
            return true;
        }
    }
    if (focus == m_keyText) {
        m_keyText->selectAll();
        // Selecting all puts the cursor at the end of the text, so this scrolls the view there.
        m_keyText->ensureCursorVisible();
        return true;
    }
    if (focus == m_dossier->textEdit()) {
        m_dossier->textEdit()->selectAll();
        m_dossier->textEdit()->ensureCursorVisible();
        return true;
    }
    return false;
}
