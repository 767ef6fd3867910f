/*
 * Builds a button pair owned by the dialog; the caller still has to place it in a layout.
 */
#include "common/OkCancel.h"

#include "app/StringTable.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QPushButton>

QDialogButtonBox* okCancelButtons(QDialog* dialog)
{
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    // OK keeps the text Qt gives it.
    buttons->button(QDialogButtonBox::Cancel)->setText(StringTable::text(1066));
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    return buttons;
}
