/*
 * Puts up a modal busy notice for a running outside program and ties its end to that run. show
 * returns at once; the run's finished or destroyed signal later calls finish, which alone lets the
 * notice close. Closing deletes the notice, and its destructor restores the cursor.
 */
#include "common/ExternalRunNotice.h"

#include "common/ModalGuard.h"
#include "media/ExternalFileRun.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

#include <memory>

namespace {

class Notice : public QDialog
{
public:
    Notice(QWidget* parent, const ExternalRunNotice::Texts& texts)
        : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    {
        setObjectName(texts.objectName);
        setWindowTitle(texts.title);
        setModal(true);
        setAttribute(Qt::WA_DeleteOnClose);
        auto* layout = new QVBoxLayout(this);
        auto* label = new QLabel(texts.text, this);
        label->setWordWrap(true);
        layout->addWidget(label);
        auto* bar = new QProgressBar(this);
        // An empty range makes Qt draw a busy indicator without a percentage.
        bar->setRange(0, 0);
        layout->addWidget(bar);
        QApplication::setOverrideCursor(Qt::BusyCursor);
    }
    ~Notice() override { QApplication::restoreOverrideCursor(); }

    void finish()
    {
        // Must be set before close(), as closeEvent refuses until then.
        m_ended = true;
        close();
    }
    // Escape arrives here, so doing nothing keeps the notice open.
    void reject() override {}

protected:
    void closeEvent(QCloseEvent* event) override
    {
        // QDialog's own handler is not called: it closes through reject(), which does nothing
        // here.
        if (!m_ended)
            event->ignore();
    }

private:
    // The modeless search window stays idle while the notice is up, as for any modal dialog.
    ModalGuard::Scope m_guard;
    bool m_ended = false;
};

} // namespace

namespace ExternalRunNotice {

void show(ExternalFileRun& run, QWidget* parent, const Texts& texts)
{
    // A run that is already over may have emitted finished before the connection, and the notice
    // would then stay up.
    if (run.outcome() != ExternalFileRun::Outcome::Running)
        return;
    auto* notice = new Notice(parent, texts);
    QObject::connect(&run, &ExternalFileRun::finished, notice, &Notice::finish);
    QObject::connect(&run, &QObject::destroyed, notice, &Notice::finish);
    notice->show();
}

} // namespace ExternalRunNotice
