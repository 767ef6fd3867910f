/*
 * Declares the window's side of the document prompts, which reaches the window's own editing state
 * through two hooks set after construction.
 */
#pragma once

#include "document/DocumentPrompts.h"

#include <functional>

class FileChooser;
class QWidget;

// The document commands' questions as message boxes and file dialogs over the main window.
class WindowPrompts : public DocumentPrompts
{
public:
    WindowPrompts(QWidget* window, FileChooser& chooser);

    Answer askYesNoCancel(int textId) override;
    QString chooseFileToOpen(const FileQuestion& question) override;
    QString chooseFileToSave(const FileQuestion& question) override;
    void showMessage(int textId, Icon icon) override;
    ChangedAnswer askChangedOnDisk(const QString& path) override;
    void commitPendingEdits() override;
    void leaveSpecialViews() override;
    void setBusy(bool busy) override;

    // Replaces any earlier hook; an empty function switches the call off.
    void setCommitHook(std::function<void()> hook) { m_commit = std::move(hook); }
    void setLeaveViewsHook(std::function<void()> hook) { m_leaveViews = std::move(hook); }

private:
    QWidget* m_window;
    // Held by reference, so the chooser must outlive this object.
    FileChooser& m_chooser;
    std::function<void()> m_commit;
    std::function<void()> m_leaveViews;
    // Count of open setBusy(true) calls; above zero, the wait cursor is up.
    int m_busy = 0;
};
