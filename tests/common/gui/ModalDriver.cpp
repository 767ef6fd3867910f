#include "ModalDriver.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace ModalDriver {

namespace {

bool g_timedOut = false;
int g_pending = 0; // actions waiting for their modal widget

QAbstractButton* standardButton(QWidget* dialog, QDialogButtonBox::StandardButton which)
{
    if (auto* box = qobject_cast<QMessageBox*>(dialog))
        return box->button(QMessageBox::StandardButton(int(which)));
    if (auto* buttons = dialog->findChild<QDialogButtonBox*>())
        return buttons->button(which);
    return nullptr;
}

void press(QWidget* dialog, QDialogButtonBox::StandardButton which)
{
    if (QAbstractButton* button = standardButton(dialog, which))
        QTest::mouseClick(button, Qt::LeftButton);
    else if (auto* d = qobject_cast<QDialog*>(dialog))
        which == QDialogButtonBox::Ok ? d->accept() : d->reject();
}

void dismiss(QWidget* modal)
{
    if (auto* d = qobject_cast<QDialog*>(modal))
        d->reject();
    else
        modal->close();
}

// Closes the modal widgets opened over it, then the widget itself, so that every exec()
// returns and the test goes on to report its failure.
void closeFrom(QWidget* modal)
{
    const QPointer<QWidget> target = modal;
    for (int guard = 0; guard < 8 && target && target->isVisible(); ++guard) {
        QWidget* top = QApplication::activeModalWidget();
        dismiss(top && top != target ? top : target.data());
    }
}

// After the action: a modal the action left open, with no other action waiting, would keep the
// test inside exec() for ever. It is closed after a grace period and the test fails.
void watch(QWidget* modal)
{
    const QPointer<QWidget> target = modal;
    QTimer::singleShot(2000, [target] {
        if (!target || !target->isVisible() || g_pending > 0)
            return;
        const QByteArray name = target->objectName().toUtf8();
        closeFrom(target);
        QTest::qFail(qPrintable(QStringLiteral("the modal widget %1 was left open").arg(QString::fromUtf8(name))),
                     __FILE__, __LINE__);
    });
}

} // namespace

void whenModal(const QString& objectName, std::function<void(QWidget*)> action, int timeoutMs)
{
    auto* timer = new QTimer;
    auto* clock = new QElapsedTimer;
    clock->start();
    timer->setInterval(5);
    ++g_pending;
    QObject::connect(timer, &QTimer::timeout, [=] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal && modal->isVisible() && modal->objectName() == objectName) {
            timer->stop();
            timer->deleteLater();
            delete clock;
            --g_pending;
            const QPointer<QWidget> shown = modal;
            action(modal);
            if (!shown || !shown->isVisible())
                return;
            // A check that failed inside the action returned before it closed the dialog.
            if (QTest::currentTestFailed())
                closeFrom(shown);
            else
                watch(shown);
            return;
        }
        if (clock->elapsed() > timeoutMs) {
            timer->stop();
            timer->deleteLater();
            delete clock;
            --g_pending;
            g_timedOut = true;
            qWarning("modal widget %s did not appear", qPrintable(objectName));
            if (QWidget* open = QApplication::activeModalWidget())
                closeFrom(open);
        }
    });
    timer->start();
}

void clickOk(QWidget* dialog)
{
    press(dialog, QDialogButtonBox::Ok);
}

void clickCancel(QWidget* dialog)
{
    press(dialog, QDialogButtonBox::Cancel);
}

void answer(const QString& promptName, bool yes)
{
    whenModal(promptName, [yes](QWidget* box) { press(box, yes ? QDialogButtonBox::Yes : QDialogButtonBox::No); });
}

QString boxText(QWidget* box)
{
    auto* message = qobject_cast<QMessageBox*>(box);
    return message ? message->text() : QString();
}

bool modalTimedOut()
{
    return g_timedOut;
}

void resetTimeouts()
{
    g_timedOut = false;
}

} // namespace ModalDriver
