/*
 * Asks for a list name and refuses an empty one; other checks, such as those behind message 1108,
 * are made by the caller after OK. name() returns the starting name until OK succeeds.
 */
#include "editing/CNomListeDlg.h"

#include "app/StringTable.h"
#include "common/MessageBoxes.h"
#include "common/OkCancel.h"
#include "editing/ListEditing.h"
#include "help/HelpTopics.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>

CNomListeDlg::CNomListeDlg(const QString& name, const QString& title, QWidget* parent)
    : QDialog(parent)
    , m_name(name)
    , m_edit(new QLineEdit(name.left(ListEditing::MaxNameLength), this))
{
    setObjectName(QStringLiteral("CNomListeDlg"));
    HelpTopics::attach(this, [] { return QStringLiteral("MenuToolLists"); });
    setWindowTitle(title);
    m_edit->setMaxLength(ListEditing::MaxNameLength);
    auto* form = new QFormLayout;
    form->addRow(StringTable::text(10250), m_edit);
    auto* buttons = okCancelButtons(this);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
    m_edit->setFocus();
}

void CNomListeDlg::accept()
{
    // Only a truly empty text is refused here, as spaces are not trimmed. The early return keeps
    // the dialog open for another try.
    if (m_edit->text().isEmpty()) {
        MessageBoxes::warn(this, 1019);
        m_edit->setFocus();
        return;
    }
    m_name = m_edit->text();
    QDialog::accept();
}
