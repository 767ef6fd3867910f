#pragma once

class QWidget;

// The message boxes of the editors, by text number: a warning for refusals, a Yes/No question.
// Each holds the modal guard while it is shown, so the search window's buttons are disabled.
namespace EditingPrompts {

void warn(QWidget* parent, int textId);
bool ask(QWidget* parent, int textId);

} // namespace EditingPrompts
