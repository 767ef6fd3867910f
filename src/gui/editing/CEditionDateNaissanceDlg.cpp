/*
 * Edits one date record with its type, a warning some days before and after, and an annotation.
 * The type decides whether the date field takes only a day and month. On OK, a working copy is
 * filled and checked, first for a missing date and then by validateDate, and it replaces the
 * record only when both pass.
 */
#include "editing/CEditionDateNaissanceDlg.h"
#include "common/AccessibleNames.h"

#include "app/StringTable.h"
#include "common/DateLineEdit.h"
#include "common/MessageBoxes.h"
#include "common/OkCancel.h"
#include "editing/SubItemCombos.h"
#include "editing/SubItemEditing.h"
#include "help/HelpTopics.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

namespace {
// Limit for each day count taken alone; it also keeps both well within the quint16 that accept
// casts them to.
constexpr int MaxDays = 354;
}

CEditionDateNaissanceDlg::CEditionDateNaissanceDlg(const CDateNaissance& date, bool editing, QWidget* parent)
    : QDialog(parent)
    , m_record(date)
    , m_type(new QComboBox(this))
    , m_date(new DateLineEdit(true, this))
    , m_warn(new QCheckBox(StringTable::text(10233), this))
    , m_before(new QSpinBox(this))
    , m_after(new QSpinBox(this))
    , m_annotation(new QLineEdit(date.annotation, this))
{
    setObjectName(QStringLiteral("CEditionDateNaissanceDlg"));
    HelpTopics::attach(this, [editing] { return editing ? QStringLiteral("MenuSubEdit") : QStringLiteral("MenuSubNew"); });
    setWindowTitle(editing ? StringTable::text(10234) : StringTable::text(1131));

    SubItemCombos::fillDateTypes(m_type);
    SubItemCombos::select(m_type, date.type);
    // The mode is set before the date, so the field already has the right form when the value
    // arrives.
    m_date->setDayAndMonthOnly(date.isDayAndMonthOnly());
    m_date->setDate(date.date);
    m_warn->setChecked(date.warnFlag != 0);
    // The range must come before the values: a spin box stops at 99 by default, so a stored 120
    // would be cut to 99.
    for (QSpinBox* spin : {m_before, m_after})
        spin->setRange(0, MaxDays);
    m_before->setValue(date.daysBefore);
    m_after->setValue(date.daysAfter);

    // The spin boxes stand before their labels and are not their buddies, so screen readers need
    // these names.
    m_before->setAccessibleName(AccessibleNames::plain(StringTable::text(10235)));
    m_after->setAccessibleName(AccessibleNames::plain(StringTable::text(10236)));
    auto* grid = new QGridLayout;
    int row = 0;
    const auto addRow = [&](const QString& label, QWidget* field) {
        auto* l = new QLabel(label, this);
        l->setBuddy(field);
        grid->addWidget(l, row, 0);
        grid->addWidget(field, row, 1, 1, 2);
        ++row;
    };
    addRow(StringTable::text(10225), m_type);
    addRow(StringTable::text(10231), m_date);
    grid->addWidget(m_warn, row++, 0, 1, 3);
    grid->addWidget(m_before, row, 0);
    grid->addWidget(new QLabel(StringTable::text(10235), this), row++, 1, 1, 2);
    grid->addWidget(m_after, row, 0);
    grid->addWidget(new QLabel(StringTable::text(10236), this), row++, 1, 1, 2);
    addRow(StringTable::text(10213), m_annotation);

    auto* buttons = okCancelButtons(this);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(buttons);

    // Connected after the stored type is selected, so the mode taken from the record stands until
    // the user changes the type.
    connect(m_type, &QComboBox::currentIndexChanged, this, &CEditionDateNaissanceDlg::onTypeChanged);
    m_date->setFocus();
}

void CEditionDateNaissanceDlg::onTypeChanged()
{
    m_date->setDayAndMonthOnly(SubItemCombos::value(m_type) == CDateNaissance::Feast ||
                               SubItemCombos::value(m_type) == CDateNaissance::OtherFeast);
}

void CEditionDateNaissanceDlg::accept()
{
    CDateNaissance edited = m_record;
    edited.type = quint16(SubItemCombos::value(m_type));
    edited.date = m_date->date();
    // Checked apart from validateDate so that the focus goes to the date field; a refusal further
    // down sends it to the day counts.
    if (edited.date == 0) {
        MessageBoxes::warn(this, 1132);
        m_date->setFocus();
        return;
    }
    edited.warnFlag = m_warn->isChecked() ? 1 : 0;
    edited.daysBefore = quint16(m_before->value());
    edited.daysAfter = quint16(m_after->value());
    if (const int refusal = SubItemEditing::validateDate(edited)) {
        MessageBoxes::warn(this, refusal);
        m_before->setFocus();
        return;
    }
    edited.annotation = m_annotation->text();
    m_record = edited;
    QDialog::accept();
}
