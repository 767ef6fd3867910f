#pragma once

class QDialog;
class QDialogButtonBox;

// The OK and "Annuler" buttons of a dialog, wired to accept and reject it.
QDialogButtonBox* okCancelButtons(QDialog* dialog);
