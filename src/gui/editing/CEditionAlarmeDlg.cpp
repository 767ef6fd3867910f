/*
 * Edits one alarm: accept builds a changed copy, has it validated and replaces the record only if
 * it passes, so alarm() does not return refused values.
 */
#include "editing/CEditionAlarmeDlg.h"

#include "app/StringTable.h"
#include "common/DateLineEdit.h"
#include "common/MessageBoxes.h"
#include "common/OkCancel.h"
#include "editing/SubItemEditing.h"
#include "help/HelpTopics.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>

CEditionAlarmeDlg::CEditionAlarmeDlg(const CAlarme& alarm, bool editing, QWidget* parent)
    : QDialog(parent)
    , m_alarm(alarm)
    , m_date(new DateLineEdit(false, this))
    , m_reason(new QLineEdit(alarm.reason, this))
{
    setObjectName(QStringLiteral("CEditionAlarmeDlg"));
    HelpTopics::attach(this, [editing] { return editing ? QStringLiteral("MenuSubEdit") : QStringLiteral("MenuSubNew"); });
    setWindowTitle(editing ? StringTable::text(10230) : StringTable::text(1133));
    m_date->setDate(alarm.date);

    auto* form = new QFormLayout;
    form->addRow(StringTable::text(10231), m_date);
    form->addRow(StringTable::text(10232), m_reason);
    auto* buttons = okCancelButtons(this);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
    m_date->setFocus();
}

void CEditionAlarmeDlg::accept()
{
    // Starting from the current record keeps whatever the form does not show.
    CAlarme edited = m_alarm;
    edited.date = m_date->date();
    edited.reason = m_reason->text();
    // Zero means accepted; another value is the number of the text to show as the warning.
    if (const int refusal = SubItemEditing::validateAlarm(edited)) {
        MessageBoxes::warn(this, refusal);
        m_date->setFocus();
        return;
    }
    // Reached only after validation; until here the record keeps its earlier values.
    m_alarm = edited;
    QDialog::accept();
}
