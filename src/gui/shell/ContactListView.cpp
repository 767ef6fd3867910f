/*
 * Shows the document's contacts as list rows and turns clicks, keys and filter choices into
 * signals for its owner. A row holds only a contact's index in the document, so a row number and a
 * contact index are different things and are converted through itemData() and rowOfItemData().
 * Refilling takes the view flags and the filter entry, gets the matching indices from
 * ContactFilter and hands them to the list control, which asks for texts later. Switching a view
 * or resetting the filter does not refill, so refill() has to follow. Indices shift when contacts
 * are inserted or removed, which needs a refill as well.
 */
#include "shell/ContactListView.h"
#include "common/AccessibleNames.h"

#include "app/StringTable.h"
#include "common/DialogUnits.h"
#include "common/ZorvikIcons.h"
#include "controls/CGfxListControl.h"
#include "data/Collation.h"
#include "document/ContactFilter.h"
#include "document/DocumentSession.h"
#include "lists/ListRows.h"
#include "reminders/Clock.h"
#include "shell/ProportionalLayout.h"

#include <QComboBox>
#include <QItemSelection>
#include <QKeyEvent>
#include <QLabel>

ContactListView::ContactListView(DocumentSession& session, const Clock& clock, QWidget* panel)
    : QObject(panel)
    , m_session(session)
    , m_clock(clock)
{
    // The widgets are children of the panel, which deletes them; this object is a child of it too
    // and keeps plain pointers.
    m_label = new QLabel(StringTable::text(10020), panel);
    m_label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_filter = new QComboBox(panel);
    m_filter->setObjectName(QStringLiteral("1035"));
    m_filter->setMaxVisibleItems(20);
    m_label->setBuddy(m_filter);
    m_alarmLabel = new QLabel(StringTable::text(10021), panel);
    m_searchLabel = new QLabel(StringTable::text(10022), panel);
    // The captions start hidden, matching the two view flags, which start false; the filter is
    // shown in their place.
    m_alarmLabel->hide();
    m_searchLabel->hide();
    m_contacts = new CGfxListControl(panel);
    m_contacts->setAccessibleName(StringTable::text(10011));
    m_contacts->setObjectName(QStringLiteral("AbonneList"));

    // Filling the combo box emits this signal as well. Without the m_filling test, each refill of
    // the filter would refill the contact rows from a half-built list of entries.
    connect(m_filter, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_filling)
            onFilterChanged();
    });
    connect(m_contacts, &CGfxListControl::currentRowChanged, this, &ContactListView::onRowChanged);
    connect(m_contacts, &CGfxListControl::rowSelectionChanged, this, &ContactListView::selectionChanged);
    connect(m_contacts, &CGfxListControl::rowDoubleClicked, this, &ContactListView::onDoubleClicked);
    // Both column signals end in a full refill that selects the same contact again.
    connect(m_contacts, &CGfxListControl::columnsReordered, this, &ContactListView::refillKeepingCurrent);
    connect(m_contacts, &CGfxListControl::columnsChanged, this, &ContactListView::refillKeepingCurrent);
    m_contacts->setKeyHandler([this](QKeyEvent* event) { return onKey(event); });
    m_contacts->setContextMenuPolicy(Qt::CustomContextMenu);
    // An item view reports this position in viewport coordinates, so the viewport maps it; mapping
    // through the list itself would be off by the height of the header.
    connect(m_contacts, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { emit menuRequested(m_contacts->viewport()->mapToGlobal(pos)); });
}

void ContactListView::place(ProportionalLayout& layout, const DialogUnits& du)
{
    // The filter and both captions end at the same right edge, 19 + 107 = 27 + 99 = 126 units,
    // because they take turns in one place. The contact panel starts at 128.
    layout.add(m_label, du.rect(1, 3, 18, 14), true);
    layout.add(m_filter, du.rect(19, 3, 107, 14), true);
    layout.add(m_alarmLabel, du.rect(19, 5, 107, 10), true);
    layout.add(m_searchLabel, du.rect(27, 5, 99, 10), true);
    layout.add(m_contacts, du.rect(0, 18, 126, 212));
}

void ContactListView::declareColumns()
{
    using D = GfxColumnDef;
    // The column numbers declared here are relied on elsewhere: onDoubleClicked() tests for 1 and
    // 2, and updateRow() writes 4, 5 and 6. ListRows::contact() supplies the texts, so its order
    // has to agree with them too.
    const int imageFlags = D::ImageColumn | D::Unused80 | D::FixedWidth | D::HeaderImage;
    const QString none;
    CGfxListControl* c = m_contacts;
    c->declareColumn(0, QString(), QString(), D::Left, 0, D::Unused80 | D::FixedWidth, -1);
    c->declareColumn(1, none, none, D::Centre, 22, imageFlags | D::Sortable, ZorvikIcons::StatusImages,
                     StringTable::text(1017));
    c->declareColumn(2, StringTable::text(1018), none, D::Left, 180, D::Sortable, -1);
    c->declareColumn(3, StringTable::text(1143), none, D::Left, 100, D::Sortable, -1);
    c->declareColumn(4, StringTable::text(1144), none, D::Left, 80, D::Sortable, -1);
    c->declareColumn(5, StringTable::text(1145), none, D::Left, 80, D::Sortable, -1);
    c->declareColumn(6, StringTable::text(1146), none, D::Left, 80, D::Sortable, -1);
    c->declareColumn(7, StringTable::text(1148), none, D::Left, 50, D::Sortable, -1);
}

int ContactListView::current() const
{
    const int row = m_contacts->focusedRow();
    return row >= 0 ? int(m_contacts->itemData(row)) : -1;
}

quint64 ContactListView::listBit() const
{
    // Entry 0 stands for every contact, so list i is entry i + 1: entry 2 gives lists[1].bit. The
    // upper bound matters while the document's lists have changed and the filter has not been
    // refilled yet; such an entry gives 0.
    const auto& lists = m_session.document().lists;
    const int filter = m_filter->currentIndex();
    return filter > 0 && filter - 1 < lists.size() ? lists[filter - 1].bit : 0;
}

void ContactListView::setAlarmView(bool on)
{
    // The two flags are independent: switching one on does not switch the other off. The filter
    // comes back only when both are off, and with both on refill() shows the alarms.
    m_alarmView = on;
    m_alarmLabel->setVisible(on);
    m_filter->setVisible(!on && !m_searchView);
}

void ContactListView::setSearchView(bool on)
{
    m_searchView = on;
    m_searchLabel->setVisible(on);
    m_filter->setVisible(!on && !m_alarmView);
}

void ContactListView::refillFilter()
{
    m_filling = true;
    // The position is kept, not the list's name. With three lists there are four entries; if entry
    // 3 was chosen and one list is deleted, 3 is no longer below the count of 3 and entry 0 is
    // chosen. An index of -1 also becomes 0.
    const int selected = std::max(0, m_filter->currentIndex());
    m_filter->clear();
    m_filter->addItem(StringTable::text(1000));
    for (const auto& list : m_session.document().lists)
        m_filter->addItem(list.name);
    m_filter->setCurrentIndex(selected < m_filter->count() ? selected : 0);
    m_filling = false;
}

void ContactListView::resetFilter()
{
    // The guard keeps the change of entry from refilling the rows; the caller does that when it is
    // ready.
    m_filling = true;
    m_filter->setCurrentIndex(0);
    m_filling = false;
}

void ContactListView::refill()
{
    const auto& doc = m_session.document();
    ContactFilter::Options options;
    options.view = m_alarmView    ? ContactFilter::View::Alarms
                   : m_searchView ? ContactFilter::View::SearchResults
                                  : ContactFilter::View::Contacts;
    options.listBit = listBit();
    // One reading of the clock serves both the choice of rows and their texts, so a row made much
    // later still agrees with the reason it was listed.
    options.now = m_clock.now();
    const QList<int> indices = ContactFilter::rows(doc, options);

    // A file of thousands of contacts shows at once: a row's texts are made when it is first
    // shown or sorted, from the contact at that index then.
    const QList<qint64> items(indices.begin(), indices.end());
    // The view flag and the time are captured by value and stay those of this refill. The session
    // is captured by reference and must outlive the rows. An index beyond the contacts by the time
    // the text is asked for gives an empty row.
    m_contacts->setPendingRows(items, [&session = m_session, alarmView = m_alarmView, now = options.now](qint64 index) {
        const auto& contacts = session.document().contacts;
        return index >= 0 && index < contacts.size() ? ListRows::contact(contacts[index], alarmView, now) : QStringList();
    });
    m_contacts->reapplySort();
    emit refilled();
}

void ContactListView::select(int index)
{
    m_contacts->clearSelection();
    // A contact that the view or filter leaves out has no row and is treated like -1: nothing is
    // selected and the right side is emptied.
    const int row = index < 0 ? -1 : m_contacts->rowOfItemData(index);
    if (row < 0) {
        // Set as the view's own choice, so that gaining the focus does not make the first row
        // current behind the user's back.
        m_contacts->setCurrentIndex(QModelIndex());
        emit showRequested(-1);
        return;
    }
    m_contacts->selectRow(row);
    m_contacts->ensureRowVisible(row);
    // Emitted here as well as from onRowChanged(), so that the contact is shown again even when
    // its row was already the focused one.
    emit showRequested(index);
}

void ContactListView::deselect(const QList<int>& indices)
{
    // The rows are gathered first and taken out in one call, so the selection changes once. Column
    // 0 is enough because the Rows flag extends it to the whole row. Contacts without a row are
    // skipped.
    QItemSelection rows;
    for (const int index : indices) {
        const int row = m_contacts->rowOfItemData(index);
        if (row >= 0)
            rows.select(m_contacts->model()->index(row, 0), m_contacts->model()->index(row, 0));
    }
    m_contacts->selectionModel()->select(rows, QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
}

void ContactListView::updateRow(int index)
{
    const auto& contacts = m_session.document().contacts;
    const int row = m_contacts->rowOfItemData(index);
    // A contact may be edited while the filter hides it; there is then no row to update.
    if (row < 0 || index < 0 || index >= contacts.size())
        return;
    const CAbonne& c = contacts[index];
    m_contacts->setCellText(row, 4, c.profession);
    m_contacts->setCellText(row, 5, c.company);
    m_contacts->setCellText(row, 6, c.service);
}

void ContactListView::refillKeepingCurrent()
{
    // Read before refill() replaces the rows, since the focused row is what tells the current
    // contact. If the contact is no longer listed, select() shows none.
    const int index = current();
    refill();
    select(index);
}

void ContactListView::onFilterChanged()
{
    refillKeepingCurrent();
}

void ContactListView::onRowChanged(int row)
{
    emit showRequested(row >= 0 ? int(m_contacts->itemData(row)) : -1);
    emit selectionChanged();
}

void ContactListView::onDoubleClicked(int row, int columnId)
{
    const int index = int(m_contacts->itemData(row));
    auto& contacts = m_session.document().contacts;
    if (index < 0 || index >= contacts.size())
        return;
    // A double click in column 1 toggles the print mark, except in the alarm view, where it does
    // nothing. The cell is rewritten directly, so no refill or new sort takes place. In column 2
    // it asks for the edit dialog, and in other columns it has no effect.
    if (columnId == 1) {
        if (m_alarmView)
            return;
        contacts[index].printFlag = contacts[index].printFlag ? 0 : 1;
        m_contacts->setCellText(row, 1, QString::number(contacts[index].printFlag ? 1 : 0));
        emit modified();
    } else if (columnId == 2) {
        emit editRequested();
    }
}

bool ContactListView::onKey(QKeyEvent* event)
{
    // Combinations with Ctrl or Alt are left alone so that shortcuts keep working. Shift is let
    // through, as the letter is taken from the key code and not from the typed text.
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
    const auto& contacts = m_session.document().contacts;
    const int focused = m_contacts->focusedRow();
    const QString wanted(typed);
    // The search starts after the focused row and wraps. With 5 rows and row 3 focused it visits
    // 4, 0, 1, 2 and stops on reaching 3 again, so repeating a letter cycles through its contacts.
    // With no focused row it starts at row 0.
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
    // A letter or digit counts as handled even when no name starts with it.
    return true;
}
