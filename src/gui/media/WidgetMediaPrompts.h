#pragma once

#include "media/MediaPrompts.h"

class QWidget;

// The photo and voice questions as the window asks them: the platform file dialogs and the
// program's message boxes (named "prompt<number>" so that tests can answer them).
class WidgetMediaPrompts : public MediaPrompts
{
public:
    explicit WidgetMediaPrompts(QWidget* parent) : m_parent(parent) {}
    ~WidgetMediaPrompts() override;
    WidgetMediaPrompts(const WidgetMediaPrompts&) = delete;
    WidgetMediaPrompts& operator=(const WidgetMediaPrompts&) = delete;

    FileAnswer chooseFile(const FileQuestion& question) override;
    bool askYesNo(int textId, bool warning = false, const QString& argument = {}) override;
    void warn(int textId) override;
    void setBusy(bool busy) override;

private:
    QWidget* m_parent;
    int m_busy = 0;
};
