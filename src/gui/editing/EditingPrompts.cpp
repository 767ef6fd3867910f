/*
 * Both prompts go through show(), which builds the box from two string table texts and returns the
 * pressed button.
 */
#include "editing/EditingPrompts.h"

#include "app/StringTable.h"
#include "shell/ModalGuard.h"

#include <QMessageBox>

namespace EditingPrompts {

namespace {

int show(QWidget* parent, QMessageBox::Icon icon, int textId, QMessageBox::StandardButtons buttons)
{
    ModalGuard::Scope guard;
    QMessageBox box(icon, StringTable::text(57344), StringTable::text(textId), buttons, parent);
    // The name carries the text number: text 1031 gives "prompt1031".
    box.setObjectName(QStringLiteral("prompt%1").arg(textId));
    return box.exec();
}

} // namespace

void warn(QWidget* parent, int textId)
{
    show(parent, QMessageBox::Warning, textId, QMessageBox::Ok);
}

bool ask(QWidget* parent, int textId)
{
    // Only Yes counts as agreement, so closing the box otherwise means no.
    return show(parent, QMessageBox::Question, textId, QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

} // namespace EditingPrompts
