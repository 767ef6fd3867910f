/*
 * Ignores the dialog's exec result: its changes are made at once, so changed() gives the answer.
 */
#include "editing/ListCommands.h"

#include "editing/CGestionListesDlg.h"
#include "common/ModalGuard.h"

namespace ListCommands {

bool manageLists(QWidget* parent, ContactDocument& document)
{
    CGestionListesDlg dialog(document, parent);
    ModalGuard::exec(dialog);
    return dialog.changed();
}

} // namespace ListCommands
