#pragma once

#include <QString>
#include <functional>

class QDialog;
class QWidget;

// Drives modal dialogs and message boxes from a test: the action runs as soon as a modal widget
// with that object name is the active modal widget. A dialog that never appears is reported by
// modalTimedOut(); whatever modal is left open after the wait is rejected so the test goes on.
namespace ModalDriver {

void whenModal(const QString& objectName, std::function<void(QWidget*)> action, int timeoutMs = 5000);
// Shorthands: press OK / Cancel / Yes / No of a dialog or message box.
void clickOk(QWidget* dialog);
void clickCancel(QWidget* dialog);
void answer(const QString& promptName, bool yes);
// The text of the message box shown, for checks.
QString boxText(QWidget* box);
bool modalTimedOut();
void resetTimeouts();

} // namespace ModalDriver
