/*
 * Shows the envelope formats and adds, edits, deletes or duplicates them straight in the
 * collection it was given. A list row and an index into formats are the same number, so each
 * change ends in fill(), which rebuilds the list and selects a row, and selectionChanged() then
 * refreshes the buttons and details. New and edited formats pass through runEditor() and reach the
 * collection only if the editor was accepted. The close button merely ends the dialog, as the
 * changes are already made by then.
 */
#include "printing/CFormatsEnveloppeDlg.h"
#include "common/AccessibleNames.h"

#include "app/StringTable.h"
#include "common/MessageBoxes.h"
#include "common/ModalGuard.h"
#include "help/HelpTopics.h"
#include "printing/CEditFormatEnveloppeDlg.h"
#include "printing/EnvelopeFormats.h"

#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

CFormatsEnveloppeDlg::CFormatsEnveloppeDlg(EnvelopeFormats& formats, SettingsStore& settings, QWidget* parent)
    : QDialog(parent)
    , m_formats(formats)
    , m_settings(settings)
    , m_list(new QListWidget(this))
    , m_add(new QPushButton(StringTable::text(20401), this))
    , m_edit(new QPushButton(StringTable::text(20402), this))
    , m_delete(new QPushButton(StringTable::text(20403), this))
    , m_duplicate(new QPushButton(StringTable::text(20404), this))
    , m_printer(new QLabel(this))
    , m_header(new QPlainTextEdit(this))
    , m_image(new QLabel(this))
{
    setObjectName(QStringLiteral("CFormatsEnveloppeDlg"));
    HelpTopics::attach(this, [] { return QStringLiteral("MenuToolEnvel"); });
    setWindowTitle(StringTable::text(20400));
    m_header->setReadOnly(true);
    m_header->setAccessibleName(AccessibleNames::plain(StringTable::text(20407)));
    m_image->setMinimumSize(120, 80);
    m_image->setFrameShape(QFrame::Box);
    auto* close = new QPushButton(StringTable::text(20405), this);
    auto* grid = new QGridLayout(this);
    grid->addWidget(m_list, 0, 0, 6, 1);
    grid->addWidget(m_add, 0, 1);
    grid->addWidget(m_edit, 1, 1);
    grid->addWidget(m_delete, 2, 1);
    grid->addWidget(m_duplicate, 3, 1);
    // Row 4 stays empty, which sets the close button apart from the four actions.
    grid->addWidget(close, 5, 1);
    grid->addWidget(new QLabel(StringTable::text(20406), this), 6, 0);
    grid->addWidget(m_printer, 7, 0, 1, 2);
    grid->addWidget(new QLabel(StringTable::text(20407), this), 8, 0);
    grid->addWidget(m_header, 9, 0);
    grid->addWidget(m_image, 9, 1);
    connect(m_list, &QListWidget::currentRowChanged, this, &CFormatsEnveloppeDlg::selectionChanged);
    connect(m_list, &QListWidget::itemDoubleClicked, this, &CFormatsEnveloppeDlg::edit);
    connect(m_add, &QPushButton::clicked, this, &CFormatsEnveloppeDlg::add);
    connect(m_edit, &QPushButton::clicked, this, &CFormatsEnveloppeDlg::edit);
    connect(m_delete, &QPushButton::clicked, this, &CFormatsEnveloppeDlg::remove);
    connect(m_duplicate, &QPushButton::clicked, this, &CFormatsEnveloppeDlg::duplicate);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    // -1 selects nothing, so the dialog opens with the edit, delete and duplicate buttons disabled
    // and the details blank.
    fill(-1);
}

void CFormatsEnveloppeDlg::fill(int select)
{
    // Clearing and refilling can move the current row; with signals on, selectionChanged() could
    // run against a half-built list.
    m_list->blockSignals(true);
    m_list->clear();
    m_list->addItems(m_formats.names());
    m_list->blockSignals(false);
    selectFormat(select);
}

void CFormatsEnveloppeDlg::selectFormat(int index)
{
    m_list->setCurrentRow(index);
    // Called outright because setCurrentRow() emits nothing when the row stays the same: after
    // clear() the row is already -1, so fill(-1) would otherwise leave the details of the old
    // format on screen.
    selectionChanged();
}

void CFormatsEnveloppeDlg::selectionChanged()
{
    const int row = m_list->currentRow();
    // The row is -1 when nothing is selected. Each read of formats[row] below depends on this
    // test.
    const bool has = row >= 0 && row < m_formats.count();
    m_edit->setEnabled(has);
    m_delete->setEnabled(has);
    m_duplicate->setEnabled(has);
    m_printer->setText(has ? m_formats.formats[row].deviceName : QString());
    // replace() works in place, so it is applied to a temporary copy and the stored header keeps
    // its "\r\n" line ends.
    m_header->setPlainText(has ? QString(m_formats.formats[row].headerText).replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
                               : QString());
    // A white pixmap is made even without an image, so the picture of the previously selected
    // format is wiped.
    QPixmap pixmap(m_image->minimumSize());
    pixmap.fill(Qt::white);
    if (has && m_formats.formats[row].hasImage()) {
        QPainter painter(&pixmap);
        m_formats.formats[row].image.Draw(painter, pixmap.rect(), 0x9AD);
    }
    m_image->setPixmap(pixmap);
}

bool CFormatsEnveloppeDlg::runEditor(CEditFormatEnveloppeDlg& editor)
{
    // With the hook set, the dialog is not executed, so the hook has to call accept() itself. An
    // editor it leaves untouched has result 0, which equals Rejected.
    if (onEditor) {
        onEditor(editor);
        return editor.result() == QDialog::Accepted;
    }
    return ModalGuard::exec(editor) == QDialog::Accepted;
}

void CFormatsEnveloppeDlg::add()
{
    // Tested before the editor opens, so nobody fills in a format that cannot be added.
    if (!m_formats.canAdd()) {
        MessageBoxes::warn(this, 1072);
        return;
    }
    CEditFormatEnveloppeDlg editor(CEnveloppe::newFormat(), true, m_settings, this);
    if (!runEditor(editor))
        return;
    fill(m_formats.insertSorted(editor.format()));
}

void CFormatsEnveloppeDlg::edit()
{
    const int row = m_list->currentRow();
    // A double-click also comes here, without passing through the button's enabled state, so the
    // row is tested again.
    if (row < 0 || row >= m_formats.count())
        return;
    CEditFormatEnveloppeDlg editor(m_formats.formats[row], false, m_settings, this);
    if (!runEditor(editor))
        return;
    // The old entry is removed and the edited one inserted afresh, since an edit may change its
    // place in the order. The editor holds its own copy, so the removal does not affect it. The
    // row dates from before the editor ran and relies on the collection not changing meanwhile.
    m_formats.formats.removeAt(row);
    fill(m_formats.insertSorted(editor.format()));
}

void CFormatsEnveloppeDlg::remove()
{
    const int row = m_list->currentRow();
    if (row < 0 || row >= m_formats.count())
        return;
    if (!MessageBoxes::ask(this, 1075))
        return;
    m_formats.formats.removeAt(row);
    // Selects the entry above: deleting row 3 selects row 2, and deleting row 0 gives -1, no
    // selection.
    fill(row - 1);
}

void CFormatsEnveloppeDlg::duplicate()
{
    const int row = m_list->currentRow();
    if (row < 0 || row >= m_formats.count())
        return;
    // A duplicate takes up a place like a new format, so the limit of add() applies.
    if (!m_formats.canAdd()) {
        MessageBoxes::warn(this, 1072);
        return;
    }
    fill(m_formats.duplicate(row));
}
