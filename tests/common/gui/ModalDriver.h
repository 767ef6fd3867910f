#pragma once

#include <QString>
#include <functional>

class QDialog;
class QWidget;

// Drives modal dialogs and message boxes from a test: the action runs as soon as a modal widget
// with that object name is the active modal widget. A test never hangs on a modal: a dialog that
// never appears is reported by modalTimedOut() and whatever modal is open then is rejected; when
// a check fails inside the action, the dialog (and any opened over it) is rejected at once; a
// dialog the action leaves open, with no other action waiting, is rejected after two seconds
// and fails the test.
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
