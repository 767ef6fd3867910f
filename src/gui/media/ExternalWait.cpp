/*
 * Blocks the caller in a nested event loop until an external voice program ends, showing a dialog
 * with a busy bar meanwhile. The run's finished() signal closes the dialog, which lets waitFor()
 * return.
 */
#include "media/ExternalWait.h"

#include "app/StringTable.h"
#include "common/ModalGuard.h"
#include "media/ExternalVoiceRun.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

namespace {

// Neither Escape nor the close box end the wait: only the program's end does.
class WaitDialog : public QDialog
{
public:
    using QDialog::QDialog;
    // Ends the dialog through accept(), since reject() is emptied to ignore Escape.
    void finish() { QDialog::accept(); }
    void reject() override {}
};

} // namespace

namespace ExternalWait {

void waitFor(ExternalVoiceRun& run, QWidget* parent)
{
    // A run that is already over would not signal its end again, and the dialog would then stay up
    // for good.
    if (run.outcome() != ExternalVoiceRun::Outcome::Running)
        return;
    WaitDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("externalWait"));
    dialog.setWindowTitle(StringTable::text(57344));
    dialog.setWindowFlags(dialog.windowFlags() & ~Qt::WindowCloseButtonHint & ~Qt::WindowContextHelpButtonHint);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(new QLabel(StringTable::text(20500).arg(run.programName()), &dialog));
    auto* bar = new QProgressBar(&dialog);
    // A range of 0 to 0 makes a busy indicator, as the duration is unknown.
    bar->setRange(0, 0);
    layout->addWidget(bar);
    QObject::connect(&run, &ExternalVoiceRun::finished, &dialog, &WaitDialog::finish);
    QApplication::setOverrideCursor(Qt::BusyCursor);
    ModalGuard::exec(dialog);
    QApplication::restoreOverrideCursor();
}

} // namespace ExternalWait
