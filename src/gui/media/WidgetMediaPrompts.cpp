/*
 * Puts the file, yes/no and warning questions on screen as dialogs over m_parent and shows a wait
 * cursor during long work. chooseFile turns the question into a configured QFileDialog and gives
 * back a path with a filter number counted from 1, or a default answer when the user cancels.
 * setBusy calls nest through m_busy, so each true needs its own false.
 */
#include "media/WidgetMediaPrompts.h"

#include "app/StringTable.h"
#include "common/FileChooser.h"
#include "common/MessageBoxes.h"
#include "common/ModalGuard.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>

WidgetMediaPrompts::~WidgetMediaPrompts()
{
    // The override cursor belongs to the whole application and would outlive this object. Each
    // call lowers m_busy by one, and the one reaching 0 restores the cursor.
    while (m_busy > 0)
        setBusy(false);
}

MediaPrompts::FileAnswer WidgetMediaPrompts::chooseFile(const FileQuestion& question)
{
    QFileDialog dialog(m_parent);
    dialog.setObjectName(QStringLiteral("mediaFileDialog"));
    const QStringList filters = FileChooser::dialogFilters(StringTable::text(question.filterTextId));
    dialog.setNameFilters(filters);
    // Filter numbers start at 1: with three filters, 7 becomes 3 and selects filters[2].
    const int index = std::clamp(question.filterIndex, 1, std::max<int>(1, filters.size()));
    if (!filters.isEmpty())
        dialog.selectNameFilter(filters[index - 1]);
    if (!question.folder.isEmpty() && QDir(question.folder).exists())
        dialog.setDirectory(question.folder);
    if (question.save) {
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        // The photo save asks its own question, which brings the dialog back on No.
        dialog.setOption(QFileDialog::DontConfirmOverwrite, !question.confirmOverwrite);
        if (!question.defaultSuffix.isEmpty())
            dialog.setDefaultSuffix(question.defaultSuffix);
    } else {
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::ExistingFile);
    }
    if (ModalGuard::exec(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    FileAnswer answer;
    answer.path = dialog.selectedFiles().first();
    // A filter that is not in the list gives -1 + 1 = 0, raised to 1.
    answer.filterIndex = std::max<int>(1, filters.indexOf(dialog.selectedNameFilter()) + 1);
    return answer;
}

bool WidgetMediaPrompts::askYesNo(int textId, bool warning, const QString& argument)
{
    // Only a null argument means "none"; an empty, non-null string still goes through format.
    const QString text = argument.isNull() ? StringTable::text(textId) : StringTable::format(textId, argument);
    const MessageBoxes::Box box{.text = text,
                                .icon = warning ? MessageBoxes::Icon::Warning : MessageBoxes::Icon::Question,
                                .buttons = MessageBoxes::Buttons::YesNo,
                                .name = QStringLiteral("prompt%1").arg(textId),
                                .defaultButton = MessageBoxes::Button::Yes};
    return MessageBoxes::exec(m_parent, box) == MessageBoxes::Button::Yes;
}

void WidgetMediaPrompts::warn(int textId)
{
    MessageBoxes::warn(m_parent, textId);
}

void WidgetMediaPrompts::setBusy(bool busy)
{
    if (busy) {
        if (m_busy++ == 0)
            QApplication::setOverrideCursor(Qt::WaitCursor);
    } else if (m_busy > 0 && --m_busy == 0) {
        QApplication::restoreOverrideCursor();
    }
}
