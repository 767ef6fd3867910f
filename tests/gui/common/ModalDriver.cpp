/*
 * Polls for a modal widget by object name and hands it to a test's action from inside the event
 * loop that the dialog itself runs. whenModal() only arms a timer and returns, so it must be
 * called before the exec() that blocks. The click helpers share press(), which looks for a real
 * button first. A wait that runs out sets a flag that stays set until resetTimeouts().
 */
#include "ModalDriver.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace ModalDriver {

namespace {

bool g_timedOut = false;

QAbstractButton* standardButton(QWidget* dialog, QDialogButtonBox::StandardButton which)
{
    // The two StandardButton enums use the same numbers, for example 0x400 for Ok, so the cast
    // keeps the meaning.
    if (auto* box = qobject_cast<QMessageBox*>(dialog))
        return box->button(QMessageBox::StandardButton(int(which)));
    if (auto* buttons = dialog->findChild<QDialogButtonBox*>())
        return buttons->button(which);
    return nullptr;
}

void press(QWidget* dialog, QDialogButtonBox::StandardButton which)
{
    // With no such button, Ok accepts a plain dialog and any other value rejects it.
    if (QAbstractButton* button = standardButton(dialog, which))
        QTest::mouseClick(button, Qt::LeftButton);
    else if (auto* d = qobject_cast<QDialog*>(dialog))
        which == QDialogButtonBox::Ok ? d->accept() : d->reject();
}

} // namespace

void whenModal(const QString& objectName, std::function<void(QWidget*)> action, int timeoutMs)
{
    auto* timer = new QTimer;
    auto* clock = new QElapsedTimer;
    clock->start();
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [=] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal && modal->isVisible() && modal->objectName() == objectName) {
            // The timer is stopped before the action, which may itself run an event loop; a
            // further tick would use the deleted clock.
            timer->stop();
            timer->deleteLater();
            delete clock;
            action(modal);
            return;
        }
        // Checked after the match, so a dialog found on the last tick is still served.
        if (clock->elapsed() > timeoutMs) {
            timer->stop();
            timer->deleteLater();
            delete clock;
            g_timedOut = true;
            qWarning("modal widget %s did not appear", qPrintable(objectName));
            // The modal closed here may be an unrelated one, or there may be none.
            if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
                d->reject();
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
    // Any other widget gives a null string.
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
