/*
 * Lets the user edit the texts, sort format, alignment and width of columns on a private copy of
 * the column set. Choosing a row first stores the fields into the column shown until then, and
 * then loads the new one; m_shownId ties the fields to their column during that switch. Most
 * fields are also stored when their editing ends, and accept stores once more. The caller reads
 * the copy after acceptance and otherwise drops it.
 */
#include "controls/CFormatColonnesDlg.h"

#include "app/StringTable.h"
#include "common/OkCancel.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {
// Rows carry their column id, because skipped columns make row numbers differ from positions in
// the visible list.
constexpr int IdRole = Qt::UserRole;
// The sort bits that storeColumn rewrites; the other bits of flags pass through unchanged.
constexpr int SortFlags = GfxColumnDef::SortNumeric | GfxColumnDef::SortValue;
constexpr int EditFlags = GfxColumnDef::EditDropList | GfxColumnDef::EditDropDown | GfxColumnDef::EditBox;
} // namespace

CFormatColonnesDlg::CFormatColonnesDlg(const CGfxColumnSet& columns, QWidget* parent)
    : QDialog(parent)
    , m_copy(columns)
    , m_list(new QListWidget(this))
    , m_label(new QLineEdit(this))
    , m_label2(new QLineEdit(this))
    , m_format(new QComboBox(this))
    , m_editKind(new QLabel(this))
    , m_align(new QButtonGroup(this))
    , m_width(new QSpinBox(this))
{
    setWindowTitle(StringTable::text(10261));
    m_alignButtons[0] = new QRadioButton(StringTable::text(10262), this);
    m_alignButtons[1] = new QRadioButton(StringTable::text(10263), this);
    m_alignButtons[2] = new QRadioButton(StringTable::text(10264), this);
    // The button ids 0 to 2 are the values written to GfxColumnDef::alignment.
    for (int i = 0; i < 3; ++i)
        m_align->addButton(m_alignButtons[i], i);
    m_width->setRange(0, 1024);

    for (int id : m_copy.visible()) {
        const GfxColumnDef* def = m_copy.find(id);
        // A column without a label gets no row and so cannot be edited here.
        if (!def || def->label().isEmpty())
            continue;
        auto* item = new QListWidgetItem(def->label(), m_list);
        item->setData(IdRole, id);
    }

    auto* listLabel = new QLabel(StringTable::text(10265), this);
    auto* form = new QFormLayout;
    form->addRow(StringTable::text(10266), m_label);
    form->addRow(StringTable::text(10267), m_label2);
    form->addRow(StringTable::text(10268), m_format);
    form->addRow(QString(), m_editKind);
    auto* alignBox = new QGroupBox(StringTable::text(10269), this);
    auto* alignLayout = new QHBoxLayout(alignBox);
    for (auto* button : m_alignButtons)
        alignLayout->addWidget(button);
    form->addRow(alignBox);
    form->addRow(StringTable::text(10270), m_width);

    auto* buttons = okCancelButtons(this);

    auto* left = new QVBoxLayout;
    left->addWidget(listLabel);
    left->addWidget(m_list);
    auto* top = new QHBoxLayout;
    top->addLayout(left);
    top->addLayout(form);
    auto* main = new QVBoxLayout(this);
    main->addLayout(top);
    main->addWidget(buttons);

    // m_shownId still names the previous column at this point, so storing must come before
    // showing; the other way round, the edits would be lost.
    connect(m_list, &QListWidget::currentRowChanged, this, [this] {
        storeColumn();
        showColumn();
    });
    connect(m_label, &QLineEdit::editingFinished, this, &CFormatColonnesDlg::storeColumn);
    connect(m_label2, &QLineEdit::editingFinished, this, &CFormatColonnesDlg::storeColumn);
    connect(m_width, &QSpinBox::editingFinished, this, &CFormatColonnesDlg::storeColumn);
    // The activated signal comes from user choices only, so refilling the box in showColumn stores
    // nothing.
    connect(m_format, &QComboBox::activated, this, &CFormatColonnesDlg::storeColumn);
    // Alignment is written here and not in storeColumn. A setChecked call does not send idClicked,
    // so showing a column leaves its alignment alone.
    connect(m_align, &QButtonGroup::idClicked, this, [this](int id) {
        if (GfxColumnDef* def = currentDef(); def && !def->isImage())
            def->alignment = id;
    });
    // Done after the connections, so that this first selection fills the fields. Its store does
    // nothing, as m_shownId is still -1.
    if (m_list->count() > 0)
        m_list->setCurrentRow(0);
}

int CFormatColonnesDlg::averageCharWidth() const
{
    // At least 1, because showColumn and storeColumn divide by this value.
    return std::max(1, fontMetrics().horizontalAdvance(QStringLiteral("AbCdEfGhIj MnOpQrStUvWxYz")) / 26);
}

GfxColumnDef* CFormatColonnesDlg::currentDef()
{
    return m_shownId >= 0 ? m_copy.find(m_shownId) : nullptr;
}

void CFormatColonnesDlg::showColumn()
{
    QListWidgetItem* item = m_list->currentItem();
    m_shownId = item ? item->data(IdRole).toInt() : -1;
    const GfxColumnDef* def = currentDef();
    if (!def)
        return;
    const bool image = def->isImage();
    // The division drops the remainder: 100 pixels at 7 per character show as 14. Leaving 14 keeps
    // the 100 pixels, while entering 15 stores 105.
    m_width->setValue(def->width / averageCharWidth());
    m_format->clear();
    if (image) {
        m_label->setText(def->description);
        m_label2->clear();
        m_label2->setEnabled(false);
        m_format->addItem(StringTable::text(10271));
        m_alignButtons[2]->setChecked(true);
        m_editKind->clear();
    } else {
        m_label->setText(def->headerText);
        m_label2->setText(def->secondLabel);
        m_label2->setEnabled(true);
        m_format->addItems({StringTable::text(10272), StringTable::text(10273), StringTable::text(10274)});
        // SortNumeric is tested first, so a column with both sort flags shows as numeric, and the
        // next store keeps that flag alone.
        m_format->setCurrentIndex((def->flags & GfxColumnDef::SortNumeric) ? 1
                                  : (def->flags & GfxColumnDef::SortValue) ? 2
                                                                           : 0);
        // An alignment outside 0 to 2 checks the nearest button, but the column keeps its value
        // until a button is clicked.
        if (QAbstractButton* button = m_align->button(std::clamp(def->alignment, 0, 2)))
            button->setChecked(true);
        const int edit = def->flags & EditFlags;
        m_editKind->setText(edit & GfxColumnDef::EditDropList   ? StringTable::text(10275)
                            : edit & GfxColumnDef::EditDropDown ? StringTable::text(10276)
                            : edit & GfxColumnDef::EditBox      ? StringTable::text(10277)
                                                                : QString());
    }
    for (auto* button : m_alignButtons)
        button->setEnabled(!image);
    m_width->setEnabled(!image);
}

// Copies the fields into the column on show. An emptied label or second label is ignored and the
// former text stays. For an image column only the description can change.
void CFormatColonnesDlg::storeColumn()
{
    GfxColumnDef* def = currentDef();
    if (!def)
        return;
    const QString label = m_label->text();
    if (!label.isEmpty()) {
        if (def->isImage())
            def->description = label;
        else
            def->headerText = label;
        // Keeps the row in the list in step with the new label.
        for (int row = 0; row < m_list->count(); ++row)
            if (m_list->item(row)->data(IdRole).toInt() == def->id)
                m_list->item(row)->setText(label);
    }
    if (!def->isImage()) {
        if (!m_label2->text().isEmpty())
            def->secondLabel = m_label2->text();
        // Untouched, the width keeps its exact pixels rather than a whole number of characters.
        if (m_width->value() != def->width / averageCharWidth())
            def->width = m_width->value() * averageCharWidth();
        const int format = m_format->currentIndex();
        def->flags &= ~SortFlags;
        if (format == 1)
            def->flags |= GfxColumnDef::SortNumeric;
        else if (format == 2)
            def->flags |= GfxColumnDef::SortValue;
    }
}

void CFormatColonnesDlg::accept()
{
    // Takes in a field whose editing has not ended yet when the dialog is accepted.
    storeColumn();
    QDialog::accept();
}
