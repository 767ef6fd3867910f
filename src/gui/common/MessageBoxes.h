#pragma once

#include "document/DocumentPrompts.h"

#include <QString>

class QWidget;

// The program's message boxes: its title, French buttons, the modal guard held while shown.
// Boxes shown by text number are named "prompt<number>" so that tests can answer them.
namespace MessageBoxes {

using Icon = DocumentPrompts::Icon;

// An OK box with that text.
void show(QWidget* parent, const QString& text, Icon icon);
// A warning for refusals, by text number.
void warn(QWidget* parent, int textId);
// A Yes/No question; true for Yes.
bool ask(QWidget* parent, int textId);
// A Yes/No/Cancel question, Yes by default, Escape for Cancel.
DocumentPrompts::Answer askYesNoCancel(QWidget* parent, int textId);

} // namespace MessageBoxes
