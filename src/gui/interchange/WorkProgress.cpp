/*
 * Puts a window-modal progress dialog and a wait cursor around a long job. The constructor sets
 * both up, the job calls step() as it advances and stops once that returns false, and the
 * destructor takes both down. Cursor overrides form a stack in Qt, so each one set here needs its
 * own restore.
 */
#include "interchange/WorkProgress.h"

#include "app/StringTable.h"

#include <QApplication>
#include <QProgressDialog>

#include <algorithm>

// A total of 0 becomes a maximum of 1, because a range of 0 to 0 would turn the bar into a busy
// indicator.
WorkProgress::WorkProgress(QWidget* parent, const QString& label, int total)
    : m_dialog(std::make_unique<QProgressDialog>(label, StringTable::text(1066), 0, std::max(total, 1), parent))
{
    m_dialog->setObjectName(QStringLiteral("interchangeProgress"));
    m_dialog->setWindowTitle(StringTable::text(57344));
    m_dialog->setWindowModality(Qt::WindowModal);
    // With both off, reaching the maximum neither hides nor resets the dialog; it stays until the
    // destructor closes it.
    m_dialog->setAutoClose(false);
    m_dialog->setAutoReset(false);
    // Short work finishes before the dialog would only flash.
    m_dialog->setMinimumDuration(500);
    m_dialog->setValue(0);
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

WorkProgress::~WorkProgress()
{
    QApplication::restoreOverrideCursor();
    m_dialog->close();
}

bool WorkProgress::step(int done)
{
    if (!m_dialog->wasCanceled()) {
        // The dialog lets the window repaint and "Annuler" answer while the work goes on.
        m_dialog->setValue(std::min(done, m_dialog->maximum()));
        if (stepHook())
            stepHook()(*m_dialog, done);
    }
    return !m_dialog->wasCanceled();
}

bool WorkProgress::cancelled() const
{
    return m_dialog->wasCanceled();
}

void WorkProgress::showMessage(const std::function<void()>& show)
{
    QApplication::restoreOverrideCursor();
    show();
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

std::function<void(QProgressDialog&, int)>& WorkProgress::stepHook()
{
    static std::function<void(QProgressDialog&, int)> hook;
    return hook;
}
