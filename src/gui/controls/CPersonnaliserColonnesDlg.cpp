/*
 * Lets the user choose and order columns using two lists that serve as the working copy; the
 * column set passed in is only read. Each item carries its column id, so moving an item between
 * the lists is the whole edit. Both the buttons and double clicks end in moveSelected or
 * moveVisible, which call changed() to enable OK. After acceptance the caller gets the outcome
 * from visibleIds().
 */
#include "controls/CPersonnaliserColonnesDlg.h"

#include "app/StringTable.h"
#include "common/MessageBoxes.h"
#include "common/OkCancel.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
constexpr int IdRole = Qt::UserRole;
}

CPersonnaliserColonnesDlg::CPersonnaliserColonnesDlg(const CGfxColumnSet& columns, QWidget* parent)
    : QDialog(parent)
    , m_free(new QListWidget(this))
    , m_visible(new QListWidget(this))
    , m_add(new QPushButton(StringTable::text(10278), this))
    , m_remove(new QPushButton(StringTable::text(10279), this))
    , m_up(new QPushButton(StringTable::text(10280), this))
    , m_down(new QPushButton(StringTable::text(10281), this))
    , m_ok(nullptr)
{
    setWindowTitle(StringTable::text(10282));
    m_free->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Columns returned to this list fall into label order, whereas the visible list keeps the
    // order of insertion because its order is the result.
    m_free->setSortingEnabled(true);
    m_visible->setSelectionMode(QAbstractItemView::ExtendedSelection);

    for (const auto& def : columns.definitions()) {
        // Column 0 is kept out of both lists, and visibleIds() puts it back in front. A column
        // without a label could not be told apart here.
        if (def.id == 0 || def.label().isEmpty() || columns.visible().contains(def.id))
            continue;
        m_free->addItem(makeItem(def));
    }
    for (int id : columns.visible()) {
        const GfxColumnDef* def = columns.find(id);
        if (def && id != 0 && !def->label().isEmpty())
            m_visible->addItem(makeItem(*def));
    }

    auto* freeLabel = new QLabel(StringTable::text(10283), this);
    freeLabel->setBuddy(m_free);
    auto* visibleLabel = new QLabel(StringTable::text(10284), this);
    visibleLabel->setBuddy(m_visible);
    auto* middle = new QVBoxLayout;
    middle->addStretch();
    middle->addWidget(m_add);
    middle->addWidget(m_remove);
    middle->addSpacing(12);
    middle->addWidget(m_up);
    middle->addWidget(m_down);
    middle->addStretch();

    auto* buttons = okCancelButtons(this);
    // Has to be set before any move can happen, since changed() uses m_ok without a check.
    m_ok = buttons->button(QDialogButtonBox::Ok);

    auto* grid = new QGridLayout(this);
    grid->addWidget(freeLabel, 0, 0);
    grid->addWidget(visibleLabel, 0, 2);
    grid->addWidget(m_free, 1, 0);
    grid->addLayout(middle, 1, 1);
    grid->addWidget(m_visible, 1, 2);
    grid->addWidget(buttons, 2, 0, 1, 3);

    connect(m_add, &QPushButton::clicked, this, [this] { moveSelected(m_free, m_visible); });
    connect(m_remove, &QPushButton::clicked, this, [this] { moveSelected(m_visible, m_free); });
    connect(m_up, &QPushButton::clicked, this, [this] { moveVisible(-1); });
    connect(m_down, &QPushButton::clicked, this, [this] { moveVisible(1); });
    connect(m_free, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
        // Narrows the selection to the clicked item, as moveSelected would otherwise take every
        // selected one along.
        m_free->clearSelection();
        item->setSelected(true);
        moveSelected(m_free, m_visible);
    });
    connect(m_visible, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
        m_visible->clearSelection();
        item->setSelected(true);
        moveSelected(m_visible, m_free);
    });
    connect(m_free, &QListWidget::itemSelectionChanged, this, &CPersonnaliserColonnesDlg::updateButtons);
    connect(m_visible, &QListWidget::itemSelectionChanged, this, &CPersonnaliserColonnesDlg::updateButtons);
    m_ok->setEnabled(false);
    updateButtons();
}

QListWidgetItem* CPersonnaliserColonnesDlg::makeItem(const GfxColumnDef& def)
{
    // Created without a parent; the list it is added to takes ownership.
    auto* item = new QListWidgetItem(def.label());
    item->setData(IdRole, def.id);
    return item;
}

void CPersonnaliserColonnesDlg::moveSelected(QListWidget* from, QListWidget* to)
{
    const auto items = from->selectedItems();
    if (items.isEmpty())
        return;
    to->clearSelection();
    QList<QListWidgetItem*> taken;
    // Taking an item shifts the later ones up, so the row advances only past items that stay. With
    // B and C selected in A, B, C, D, row 1 yields B, then C, then stops at D and moves on. Taken
    // items belong to no list until they are added below, and they keep their relative order.
    for (int row = 0; row < from->count();) {
        if (from->item(row)->isSelected())
            taken.append(from->takeItem(row));
        else
            ++row;
    }
    for (auto* item : taken) {
        to->addItem(item);
        item->setSelected(false);
    }
    changed();
}

void CPersonnaliserColonnesDlg::moveVisible(int delta)
{
    const auto items = m_visible->selectedItems();
    if (items.size() != 1)
        return;
    const int row = m_visible->row(items.first());
    const int target = row + delta;
    if (target < 0 || target >= m_visible->count())
        return;
    // The target index holds after the removal as well: moving B down in A, B, C, D takes it from
    // 1, leaving A, C, D, and inserting at 2 gives A, C, B, D.
    QListWidgetItem* item = m_visible->takeItem(row);
    m_visible->insertItem(target, item);
    m_visible->clearSelection();
    // Selecting the item again lets repeated clicks on the button carry the same column further.
    item->setSelected(true);
    m_visible->setCurrentItem(item);
    changed();
}

void CPersonnaliserColonnesDlg::changed()
{
    // OK is never disabled again, even if later moves restore the starting order.
    m_ok->setEnabled(true);
    updateButtons();
}

void CPersonnaliserColonnesDlg::updateButtons()
{
    const auto visibleSelected = m_visible->selectedItems();
    m_add->setEnabled(!m_free->selectedItems().isEmpty());
    m_remove->setEnabled(!visibleSelected.isEmpty());
    // Moving up or down needs exactly one selected column; -1 stands for none or several and
    // disables both buttons.
    const int row = visibleSelected.size() == 1 ? m_visible->row(visibleSelected.first()) : -1;
    m_up->setEnabled(row > 0);
    m_down->setEnabled(row >= 0 && row < m_visible->count() - 1);
}

QList<int> CPersonnaliserColonnesDlg::visibleIds() const
{
    QList<int> ids{0};
    for (int row = 0; row < m_visible->count(); ++row)
        ids.append(m_visible->item(row)->data(IdRole).toInt());
    return ids;
}

// Refuses an empty visible list: returning without the base call keeps the dialog open for another
// choice.
void CPersonnaliserColonnesDlg::accept()
{
    if (m_visible->count() == 0) {
        // This box has always carried this text, whatever the language.
        MessageBoxes::Box box = MessageBoxes::numbered(10285, MessageBoxes::Icon::Information);
        box.title = windowTitle();
        MessageBoxes::exec(this, box);
        return;
    }
    QDialog::accept();
}
