#include "editing/ListCommands.h"

#include "editing/CGestionListesDlg.h"
#include "shell/ModalGuard.h"

namespace ListCommands {

bool manageLists(QWidget* parent, ContactDocument& document)
{
    CGestionListesDlg dialog(document, parent);
    ModalGuard::Scope guard;
    dialog.exec();
    return dialog.changed();
}

} // namespace ListCommands
