/*
 * Edits the document's lists directly: each button works on m_document at once, so closing the
 * dialog undoes nothing. A successful change goes through ListEditing, then markChanged, then
 * refill, which rebuilds the list box from the document. Row n of the box stands for
 * m_document.lists[n], and renaming and deleting depend on that match.
 */
#include "editing/CGestionListesDlg.h"

#include "app/StringTable.h"
#include "data/ContactDocument.h"
#include "editing/CNomListeDlg.h"
#include "common/MessageBoxes.h"
#include "editing/ListEditing.h"
#include "common/ModalGuard.h"
#include "help/HelpTopics.h"

#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

CGestionListesDlg::CGestionListesDlg(ContactDocument& document, QWidget* parent)
    : QDialog(parent)
    , m_document(document)
    , m_list(new QListWidget(this))
    , m_new(new QPushButton(StringTable::text(10242), this))
    , m_edit(new QPushButton(StringTable::text(10243), this))
    , m_delete(new QPushButton(StringTable::text(10244), this))
{
    setObjectName(QStringLiteral("CGestionListesDlg"));
    HelpTopics::attach(this, [] { return QStringLiteral("MenuToolLists"); });
    setWindowTitle(StringTable::text(10245));
    auto* close = new QPushButton(StringTable::text(10246), this);
    // QDialog gives push buttons auto-default behaviour, so without this Enter pressed in the list
    // box could trigger one of them.
    for (QPushButton* b : {m_new, m_edit, m_delete, close})
        b->setAutoDefault(false);

    auto* layout = new QGridLayout(this);
    auto* label = new QLabel(StringTable::text(10218), this);
    label->setBuddy(m_list);
    layout->addWidget(label, 0, 0);
    layout->addWidget(m_list, 1, 0, 5, 1);
    layout->addWidget(m_new, 1, 1);
    layout->addWidget(m_edit, 2, 1);
    layout->addWidget(m_delete, 3, 1);
    layout->setRowStretch(4, 1);
    layout->addWidget(close, 5, 1);

    connect(m_new, &QPushButton::clicked, this, &CGestionListesDlg::newList);
    connect(m_edit, &QPushButton::clicked, this, &CGestionListesDlg::editList);
    connect(m_delete, &QPushButton::clicked, this, &CGestionListesDlg::deleteList);
    // Reject is enough for closing, because the changes are already in the document and changed()
    // reports them.
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_list, &QListWidget::currentRowChanged, this, &CGestionListesDlg::updateButtons);
    connect(m_list, &QListWidget::itemSelectionChanged, this, &CGestionListesDlg::updateButtons);
    connect(m_list, &QListWidget::itemDoubleClicked, this, &CGestionListesDlg::editList);
    refill(-1);
}

void CGestionListesDlg::refill(int select)
{
    m_list->clear();
    for (const CListe& list : std::as_const(m_document.lists))
        m_list->addItem(list.name);
    // An index outside the rebuilt box selects nothing: -1 at the start, or row 2 after the last
    // of three lists was deleted, since 2 < 2 fails.
    if (select >= 0 && select < m_list->count())
        m_list->setCurrentRow(select);
    // Called directly because the signals may not fire, for example when the box is empty before
    // and after.
    updateButtons();
}

void CGestionListesDlg::updateButtons()
{
    // Qt can keep a current row that is not selected, so both are checked before the buttons are
    // enabled.
    const bool selected = m_list->currentRow() >= 0 && !m_list->selectedItems().isEmpty();
    m_edit->setEnabled(selected);
    m_delete->setEnabled(selected);
}

void CGestionListesDlg::markChanged()
{
    m_changed = true;
    m_document.modified = true;
}

void CGestionListesDlg::newList()
{
    if (const int refusal = ListEditing::checkCanCreate(m_document)) {
        MessageBoxes::warn(this, refusal);
        return;
    }
    const int previous = m_list->currentRow();
    QString name;
    // Message 1108 shows the name dialog again with the refused name still in it. Other refusals
    // give up after the warning, and cancelling leaves without touching the document.
    for (;;) {
        CNomListeDlg dialog(name, StringTable::text(1001), this);
        {
            if (ModalGuard::exec(dialog) != QDialog::Accepted)
                return;
        }
        name = dialog.name();
        const ListEditing::Result result = ListEditing::create(m_document, name);
        if (result.messageId == 0)
            break;
        MessageBoxes::warn(this, result.messageId);
        if (result.messageId != 1108)
            return;
    }
    markChanged();
    // Selects the row number that was current before the dialog, not the new list.
    refill(previous);
}

void CGestionListesDlg::editList()
{
    const int row = m_list->currentRow();
    // A double click also lands here, without passing through the Edit button's enabled state, so
    // the row is checked again.
    if (row < 0 || row >= m_document.lists.size())
        return;
    QString name = m_document.lists[row].name;
    for (;;) {
        CNomListeDlg dialog(name, StringTable::text(10247), this);
        {
            if (ModalGuard::exec(dialog) != QDialog::Accepted)
                return;
        }
        name = dialog.name();
        // Same retry rule as in newList: 0 means renamed, 1108 asks again, other messages end the
        // command.
        const ListEditing::Result result = ListEditing::rename(m_document, row, name);
        if (result.messageId == 0)
            break;
        MessageBoxes::warn(this, result.messageId);
        if (result.messageId != 1108)
            return;
    }
    markChanged();
    refill(row);
}

void CGestionListesDlg::deleteList()
{
    const int row = m_list->currentRow();
    if (row < 0 || row >= m_document.lists.size() || !MessageBoxes::ask(this, 1020))
        return;
    // Read before the removal, because the entry at this row is no longer that list afterwards.
    // The signal goes out once the document is updated, so its receivers already see the list
    // gone.
    const quint64 bit = m_document.lists[row].bit;
    ListEditing::remove(m_document, row);
    markChanged();
    emit listRemoved(bit);
    refill(row);
}
