/*
 * Shows the countries in a sorted list and adds, edits or deletes them in the caller's table.
 * Changes take effect at once, in the table and in the names file, and closing the dialog does not
 * undo them. List rows and table indexes differ, so each item carries its country's ID, and
 * selectedIndex() turns the selection into a table index. Each operation changes the table before
 * the list, because a new selection runs showSelected(), which looks the country up in the table.
 */
#include "telephony/CListePaysDlg.h"
#include "common/AccessibleNames.h"

#include "app/StringTable.h"
#include "data/Collation.h"
#include "help/HelpTopics.h"
#include "telephony/CEditionPaysDlg.h"
#include "telephony/CountryEditing.h"
#include "telephony/CountryNames.h"
#include "telephony/CountryRuleLegend.h"
#include "telephony/CountryTable.h"
#include "common/MessageBoxes.h"
#include "common/ModalGuard.h"

#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Sorted as the user's locale sorts names, case ignored, like every other list of names.
class CountryItem : public QListWidgetItem
{
public:
    // The ID is the item's only link to the table, as its row depends on the sorting.
    CountryItem(const QString& name, qint32 id) : QListWidgetItem(name) { setData(Qt::UserRole, id); }
    bool operator<(const QListWidgetItem& other) const override
    {
        return Collation::compare(text(), other.text()) < 0;
    }
};

qint32 idOf(const QListWidgetItem* item)
{
    // No item, or one without an ID, gives 0.
    return item ? item->data(Qt::UserRole).toInt() : 0;
}

} // namespace

CListePaysDlg::CListePaysDlg(CountryTable& table, const QString& namesFile, QWidget* parent)
    : QDialog(parent), m_table(table), m_namesFile(namesFile)
{
    setObjectName(QStringLiteral("CListePaysDlg"));
    setWindowTitle(StringTable::text(20730));
    m_list = new QListWidget(this);
    // Set before the list is filled, so each item added later goes to its sorted place.
    m_list->setSortingEnabled(true);
    const auto field = [this] {
        auto* edit = new QLineEdit(this);
        edit->setReadOnly(true);
        return edit;
    };
    m_intlCode = field();
    m_intlSubCode = field();
    m_exitPrefix = field();
    m_local = field();
    m_longDistance = field();
    m_international = field();
    m_add = new QPushButton(StringTable::text(20731), this);
    m_edit = new QPushButton(StringTable::text(20732), this);
    m_delete = new QPushButton(StringTable::text(20721), this);
    auto* close = new QPushButton(StringTable::text(20733), this);
    close->setDefault(true);

    m_intlCode->setAccessibleName(AccessibleNames::plain(StringTable::text(20734)));
    m_intlSubCode->setAccessibleName(AccessibleNames::plain(StringTable::text(20734)) + QStringLiteral(" (2)"));
    auto* codes = new QHBoxLayout;
    codes->addWidget(m_intlCode);
    codes->addWidget(m_intlSubCode);
    auto* form = new QFormLayout;
    form->addRow(StringTable::text(20734), codes);
    form->addRow(StringTable::text(20735), m_exitPrefix);
    form->addRow(StringTable::text(20736), m_local);
    form->addRow(StringTable::text(20737), m_longDistance);
    form->addRow(StringTable::text(20738), m_international);
    auto* right = new QVBoxLayout;
    right->addLayout(form);
    right->addWidget(countryRuleLegend(this, false));
    right->addStretch();
    auto* buttons = new QVBoxLayout;
    for (QPushButton* button : {m_add, m_edit, m_delete, close})
        buttons->addWidget(button);
    buttons->addStretch();
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(m_list, 1);
    layout->addLayout(right, 1);
    layout->addLayout(buttons);

    // as_const keeps the loop from detaching the shared list, which would copy it.
    for (const CCountry& country : std::as_const(m_table.countries))
        addItem(country.Name, country.ID, false);
    // Nothing is selected yet, so this blanks the fields and disables Edit and Delete.
    showSelected();

    connect(m_list, &QListWidget::itemSelectionChanged, this, &CListePaysDlg::showSelected);
    connect(m_list, &QListWidget::itemDoubleClicked, this, &CListePaysDlg::editCountry);
    connect(m_add, &QPushButton::clicked, this, &CListePaysDlg::addCountry);
    connect(m_edit, &QPushButton::clicked, this, &CListePaysDlg::editCountry);
    connect(m_delete, &QPushButton::clicked, this, &CListePaysDlg::deleteCountry);
    connect(close, &QPushButton::clicked, this, &CListePaysDlg::accept);
}

void CListePaysDlg::addItem(const QString& name, qint32 id, bool select)
{
    // addItem() gives the item to the list, which deletes it with the others.
    auto* item = new CountryItem(name, id);
    m_list->addItem(item);
    if (select) {
        m_list->setCurrentItem(item);
        m_list->scrollToItem(item);
    }
}

int CListePaysDlg::selectedIndex() const
{
    const QList<QListWidgetItem*> selected = m_list->selectedItems();
    // A negative index means no country, and the callers test for it before they touch the table.
    return selected.isEmpty() ? -1 : m_table.FindCountry(idOf(selected.first()));
}

void CListePaysDlg::showSelected()
{
    const int index = selectedIndex();
    // Without a selection an empty country blanks all the fields.
    const CCountry country = index >= 0 ? m_table.countries.at(index) : CCountry();
    m_intlCode->setText(country.IntlCode);
    m_intlSubCode->setText(country.IntlSubCode);
    m_exitPrefix->setText(country.ExitPrefix);
    m_local->setText(country.RuleLocal);
    m_longDistance->setText(country.RuleLongDistance);
    m_international->setText(country.RuleInternational);
    m_edit->setEnabled(index >= 0);
    // Countries with an ID below FirstUserId can be edited but not deleted.
    m_delete->setEnabled(index >= 0 && country.ID >= CCountry::FirstUserId);
}

void CListePaysDlg::writeName(qint32 id, const QString& name)
{
    // The write stands first in the condition, so it is still tried after an earlier failure. A
    // failure sticks: after one, a successful write gives false || true, which stays true.
    m_namesFailed = !CountryNames::write(m_namesFile, id, name) || m_namesFailed;
}

void CListePaysDlg::removeName(qint32 id)
{
    CountryNames::remove(m_namesFile, id);
}

void CListePaysDlg::addCountry()
{
    // Checked before the editor opens, so nobody fills in a country that can't be kept.
    if (m_table.countries.size() >= CountryEditing::MaxCountries) {
        MessageBoxes::warn(this, 1062);
        return;
    }
    CCountry fresh;
    // Only a proposal: the ID that counts is read back from the editor once it is accepted.
    fresh.ID = m_table.newCountryId();
    CEditionPaysDlg editor(fresh, true, -1, m_table, this);
    if (ModalGuard::exec(editor) != QDialog::Accepted)
        return;
    const CCountry added = editor.country();
    // Must precede addItem(), which selects the new row and so makes showSelected() look for this
    // ID.
    m_table.countries.append(added);
    writeName(added.ID, added.Name);
    addItem(added.Name, added.ID, true);
    showSelected();
}

void CListePaysDlg::editCountry()
{
    const int index = selectedIndex();
    if (index < 0)
        return;
    QListWidgetItem* item = m_list->selectedItems().first();
    // A copy, because the old ID is still needed while the table entry is being replaced.
    const CCountry old = m_table.countries.at(index);
    CEditionPaysDlg editor(old, false, index, m_table, this);
    if (ModalGuard::exec(editor) != QDialog::Accepted)
        return;
    const CCountry edited = editor.country();
    // Removed under the old ID, which the edit may have changed. It must come before writeName():
    // with an unchanged ID, removing afterwards would erase the name just written.
    removeName(old.ID);
    CountryEditing::replaceInOrder(m_table, index, edited);
    writeName(edited.ID, edited.Name);
    // A fresh item takes the place of the old one, since both the name it sorts by and the ID it
    // carries may have changed. Deleting an item also takes it out of the list.
    delete item;
    addItem(edited.Name, edited.ID, true);
    showSelected();
}

void CListePaysDlg::deleteCountry()
{
    const int index = selectedIndex();
    // Repeats the condition that enables the button, so the rule holds however this is called.
    if (index < 0 || m_table.countries.at(index).ID < CCountry::FirstUserId)
        return;
    if (!MessageBoxes::ask(this, 1064))
        return;
    const int row = m_list->row(m_list->selectedItems().first());
    // The name goes first, while the index still points at the country; after removeAt() it would
    // mean the next one.
    removeName(m_table.countries.at(index).ID);
    m_table.countries.removeAt(index);
    // takeItem() gives up the list's ownership, so the item has to be deleted here.
    delete m_list->takeItem(row);
    // The selection moves to the row above: deleting row 3 selects row 2. Deleting row 0 leaves
    // nothing selected.
    if (row > 0)
        m_list->setCurrentRow(row - 1);
    else
        m_list->clearSelection();
    showSelected();
}

void CListePaysDlg::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F1) {
        HelpTopics::open(QStringLiteral("MenuToolCountry"));
        return;
    }
    QDialog::keyPressEvent(event);
}
