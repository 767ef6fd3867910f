/*
 * Shows the document's contacts, filtered by the list chosen in the combo, and reports which rows
 * are selected. fill() rebuilds the rows and stores each contact's index in the item's UserRole,
 * so a selection translates back to the document whatever the filter hides. The document is held
 * by reference: it must outlive the widget, and its contacts must keep their positions while the
 * rows are shown.
 */
#include "printing/ContactPicker.h"

#include "app/StringTable.h"
#include "data/ContactDocument.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

ContactPicker::ContactPicker(const ContactDocument& document, int listEntry, const QList<int>& mainSelection,
                             QWidget* parent)
    : QWidget(parent)
    , m_document(document)
    , m_mainSelection(mainSelection)
    , m_lists(new QComboBox(this))
    , m_contacts(new QListWidget(this))
    , m_none(new QPushButton(StringTable::text(20447), this))
    , m_all(new QPushButton(StringTable::text(20448), this))
    , m_printList(new QPushButton(StringTable::text(20449), this))
    , m_selected(new QPushButton(StringTable::text(20450), this))
{
    m_contacts->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_lists->addItem(StringTable::text(1000));
    for (const CListe& list : document.lists)
        m_lists->addItem(list.name);
    // An entry outside the combo falls back to 0, every contact. No signal is connected yet, so
    // the rows are filled once, by the fill() at the end.
    m_lists->setCurrentIndex(listEntry >= 0 && listEntry < m_lists->count() ? listEntry : 0);
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    auto* label = new QLabel(StringTable::text(20446), this);
    label->setBuddy(m_lists);
    grid->addWidget(label, 0, 0);
    grid->addWidget(m_lists, 0, 1, 1, 3);
    grid->addWidget(m_contacts, 1, 0, 1, 4);
    grid->addWidget(m_none, 2, 0);
    grid->addWidget(m_all, 2, 1);
    grid->addWidget(m_printList, 2, 2);
    grid->addWidget(m_selected, 2, 3);
    connect(m_lists, &QComboBox::currentIndexChanged, this, &ContactPicker::fill);
    connect(m_contacts, &QListWidget::itemSelectionChanged, this, &ContactPicker::selectionChanged);
    connect(m_none, &QPushButton::clicked, this, [this] { m_contacts->clearSelection(); });
    connect(m_all, &QPushButton::clicked, this, [this] { m_contacts->selectAll(); });
    connect(m_printList, &QPushButton::clicked, this,
            [this] { selectWhere([this](int c) { return m_document.contacts[c].printFlag != 0; }); });
    // Contacts of the main selection that the current list filters out have no row here and stay
    // unselected.
    connect(m_selected, &QPushButton::clicked, this,
            [this] { selectWhere([this](int c) { return m_mainSelection.contains(c); }); });
    fill();
}

void ContactPicker::fill()
{
    m_contacts->clear();
    const int entry = m_lists->currentIndex();
    // Entry 0 stands for every contact, so the lists are shifted by one: entry 3 reads lists[2]. A
    // bit of 0 switches the filter off.
    const quint64 bit = entry > 0 && entry - 1 < m_document.lists.size() ? m_document.lists[entry - 1].bit : 0;
    for (int i = 0; i < m_document.contacts.size(); ++i) {
        const CAbonne& c = m_document.contacts[i];
        if (bit != 0 && !c.isMemberOf(bit))
            continue;
        // Passing the list widget as parent appends the item and hands over its ownership.
        auto* item = new QListWidgetItem(c.name + QLatin1Char(' ') + c.firstName, m_contacts);
        item->setData(Qt::UserRole, i);
    }
    emit selectionChanged();
}

// Replaces the selection: rows that do not satisfy the test are deselected.
void ContactPicker::selectWhere(const std::function<bool(int)>& wanted)
{
    // Without the block, listeners would be called for each row that changes; they get one signal
    // at the end instead.
    m_contacts->blockSignals(true);
    for (int row = 0; row < m_contacts->count(); ++row) {
        QListWidgetItem* item = m_contacts->item(row);
        item->setSelected(wanted(item->data(Qt::UserRole).toInt()));
    }
    m_contacts->blockSignals(false);
    emit selectionChanged();
}

QList<int> ContactPicker::selectedContacts() const
{
    QList<int> chosen;
    for (int row = 0; row < m_contacts->count(); ++row) {
        if (m_contacts->item(row)->isSelected())
            chosen.append(m_contacts->item(row)->data(Qt::UserRole).toInt());
    }
    return chosen;
}
