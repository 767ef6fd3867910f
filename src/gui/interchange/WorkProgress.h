#pragma once

#include "common/ModalGuard.h"

#include <QString>
#include <functional>
#include <memory>

class QProgressDialog;
class QWidget;

// Long interchange work (thousands of cards or records): a progress dialog whose "Annuler"
// stops it, and the wait cursor, for as long as the object lives.
class WorkProgress
{
public:
    WorkProgress(QWidget* parent, const QString& label, int total);
    ~WorkProgress();
    WorkProgress(const WorkProgress&) = delete;
    WorkProgress& operator=(const WorkProgress&) = delete;

    // Reports that done of the total steps are finished; false once the user cancelled.
    bool step(int done);
    bool cancelled() const;
    // A message shown in the middle of the work: without the wait cursor.
    void showMessage(const std::function<void()>& show);

    // Called at every step with the dialog, for tests that cancel at a chosen point.
    static std::function<void(QProgressDialog& dialog, int done)>& stepHook();

private:
    ModalGuard::Scope m_guard;
    std::unique_ptr<QProgressDialog> m_dialog;
};
