/*
 * Runs each contact command from its checks through the dialog to the change in the document. The
 * editor gets a contact to work with, and the document's contact array is updated from
 * editor.contact() only after OK. The modified flag is set after the array has changed.
 */
#include "editing/ContactCommands.h"

#include "data/ContactDocument.h"
#include "editing/CEditionAbonneDlg.h"
#include "editing/ContactEditing.h"
#include "common/MessageBoxes.h"
#include "common/ModalGuard.h"

namespace ContactCommands {

namespace {

bool runEditor(CEditionAbonneDlg& editor, const std::function<void()>& listsChanged)
{
    // An empty function would throw when called, so it is not connected. With the editor as
    // context, the connection ends when the editor is destroyed.
    if (listsChanged)
        QObject::connect(&editor, &CEditionAbonneDlg::listsManaged, &editor, listsChanged);
    return ModalGuard::exec(editor) == QDialog::Accepted;
}

} // namespace

int newContact(QWidget* parent, ContactDocument& document, const EditingContext& context, quint64 selectedListBit,
               bool searchOpen, const std::function<void()>& listsChanged)
{
    // Checked before the editor opens, so the user does not fill in a contact that cannot be
    // added.
    if (const int refusal = ContactEditing::checkCanAddContact(document)) {
        MessageBoxes::warn(parent, refusal);
        return -1;
    }
    const CAbonne fresh = ContactEditing::newContact(context.settings, selectedListBit, searchOpen);
    CEditionAbonneDlg editor(fresh, false, document, context, parent);
    if (!runEditor(editor, listsChanged))
        return -1;
    const int index = ContactEditing::addContact(document, editor.contact());
    // A negative index means nothing was added, so the modified flag is left as it was.
    if (index >= 0)
        document.modified = true;
    return index;
}

int correctContact(QWidget* parent, ContactDocument& document, int index, const EditingContext& context,
                   const std::function<void()>& listsChanged)
{
    if (index < 0 || index >= document.contacts.size())
        return -1;
    CEditionAbonneDlg editor(document.contacts[index], true, document, context, parent);
    if (!runEditor(editor, listsChanged))
        return -1;
    // The lists dialog may have cleared a deleted list's bit in the stored contact: the edited
    // copy already dropped it too.
    const int moved = ContactEditing::replaceContact(document, index, editor.contact());
    document.modified = true;
    return moved;
}

bool deleteContacts(QWidget* parent, ContactDocument& document, const QList<int>& selected, int& current)
{
    // An empty selection returns before the question is asked. On either refusal current keeps the
    // caller's value.
    if (selected.isEmpty() || !MessageBoxes::ask(parent, 1031))
        return false;
    current = ContactEditing::removeContacts(document, selected, current);
    document.modified = true;
    return true;
}

} // namespace ContactCommands
