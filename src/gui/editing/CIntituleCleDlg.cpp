/*
 * Asks for a key title and lets OK through only when KeyEditing::validateTitle accepts it. m_title
 * holds the starting title until then, so title() changes only on a successful OK.
 */
#include "editing/CIntituleCleDlg.h"

#include "app/StringTable.h"
#include "common/OkCancel.h"
#include "data/Limits.h"
#include "common/MessageBoxes.h"
#include "editing/KeyEditing.h"
#include "help/HelpTopics.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>

CIntituleCleDlg::CIntituleCleDlg(const QString& title, bool editing, QWidget* parent)
    : QDialog(parent)
    , m_title(title)
    , m_edit(new QLineEdit(title.left(Limits::MaxKeyTitleLength), this))
{
    setObjectName(QStringLiteral("CIntituleCleDlg"));
    HelpTopics::attach(this, [] { return QStringLiteral("IntfceSecur"); });
    setWindowTitle(editing ? StringTable::text(10248) : StringTable::text(1041));
    m_edit->setMaxLength(Limits::MaxKeyTitleLength);

    auto* form = new QFormLayout;
    form->addRow(StringTable::text(10249), m_edit);
    auto* buttons = okCancelButtons(this);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
    m_edit->setFocus();
}

void CIntituleCleDlg::accept()
{
    // A nonzero result is the number of the message to show; returning without the base accept()
    // keeps the dialog open.
    if (const int refusal = KeyEditing::validateTitle(m_edit->text())) {
        MessageBoxes::warn(this, refusal);
        m_edit->setFocus();
        return;
    }
    m_title = m_edit->text();
    QDialog::accept();
}
