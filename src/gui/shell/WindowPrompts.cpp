/*
 * Answers the document commands' questions by passing them to message boxes and the file chooser,
 * with the main window as parent. It also keeps the wait cursor in step with a busy count, and
 * calls the window's hooks before a command needs typed text stored or special views left.
 */
#include "shell/WindowPrompts.h"

#include "app/StringTable.h"
#include "common/FileChooser.h"
#include "common/MessageBoxes.h"

#include <QApplication>

WindowPrompts::WindowPrompts(QWidget* window, FileChooser& chooser)
    : m_window(window)
    , m_chooser(chooser)
{
}

DocumentPrompts::Answer WindowPrompts::askYesNoCancel(int textId)
{
    return MessageBoxes::askYesNoCancel(m_window, textId);
}

QString WindowPrompts::chooseFileToOpen(const FileQuestion& question)
{
    return m_chooser.openFile(m_window, question);
}

QString WindowPrompts::chooseFileToSave(const FileQuestion& question)
{
    return m_chooser.saveFile(m_window, question);
}

void WindowPrompts::showMessage(int textId, Icon icon)
{
    // A message box must not carry the wait cursor of the operation that failed.
    const bool busy = m_busy > 0;
    if (busy)
        QApplication::restoreOverrideCursor();
    MessageBoxes::show(m_window, StringTable::text(textId), icon);
    if (busy)
        QApplication::setOverrideCursor(Qt::WaitCursor);
}

// Lifts the wait cursor around the question, as showMessage does, since this can be asked in the
// middle of a busy operation.
DocumentPrompts::ChangedAnswer WindowPrompts::askChangedOnDisk(const QString& path)
{
    const bool busy = m_busy > 0;
    if (busy)
        QApplication::restoreOverrideCursor();
    const ChangedAnswer answer = MessageBoxes::askChangedOnDisk(m_window, path);
    if (busy)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    return answer;
}

void WindowPrompts::commitPendingEdits()
{
    // The hook is optional; without one there is nothing to store and the command goes on.
    if (m_commit)
        m_commit();
}

void WindowPrompts::leaveSpecialViews()
{
    if (m_leaveViews)
        m_leaveViews();
}

void WindowPrompts::setBusy(bool busy)
{
    // Qt stacks override cursors, so each push needs its own pop. A surplus setBusy(false) is
    // ignored and cannot remove a cursor set elsewhere.
    if (busy) {
        ++m_busy;
        QApplication::setOverrideCursor(Qt::WaitCursor);
    } else if (m_busy > 0) {
        --m_busy;
        QApplication::restoreOverrideCursor();
    }
}
