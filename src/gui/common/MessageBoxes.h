#pragma once

#include "document/DocumentPrompts.h"

#include <QString>

class QWidget;

// The program's message boxes: its title, French buttons from the string table, the modal guard
// held while shown. Boxes shown by text number are named "prompt<number>" so that tests can
// answer them; every box of the program is built here. Texts are shown as plain text: the names,
// paths and links they carry come from outside and any markup in them stays visible and inert.
namespace MessageBoxes {

enum class Icon { None, Information, Warning, Question };
enum class Buttons { Ok, OkCancel, YesNo, YesNoCancel };
enum class Button { None, Ok, Cancel, Yes, No };

// What one box is made of. Designated initialisers keep the callers short:
// `MessageBoxes::exec(parent, {.text = t, .icon = Icon::Warning, .name = n})`.
struct Box
{
    QString text = {};
    Icon icon = Icon::Information;
    Buttons buttons = Buttons::Ok;
    QString name = {};                   // the object name a test finds the box by
    Button defaultButton = Button::None; // None: the platform's choice
    Button escapeButton = Button::None;  // None: the platform's choice (Cancel, No, or the only button)
    QString title = {};                  // empty: the program's title
};

// The button pressed; Escape or closing the box gives the escape button.
Button exec(QWidget* parent, const Box& box);

// A box with text number textId, named "prompt<textId>".
Box numbered(int textId, Icon icon, Buttons buttons = Buttons::Ok);

// An OK box with that text.
void show(QWidget* parent, const QString& text, DocumentPrompts::Icon icon);
// A warning for refusals, by text number.
void warn(QWidget* parent, int textId);
// A notice, by text number.
void inform(QWidget* parent, int textId);
// A Yes/No question; true for Yes.
bool ask(QWidget* parent, int textId);
// A Yes/No/Cancel question, Yes by default, Escape for Cancel.
DocumentPrompts::Answer askYesNoCancel(QWidget* parent, int textId);
// A file changed on disk since it was read (text 21641 with its path): Reload, Save as,
// Overwrite (buttons named "reload", "saveAs", "overwrite") or Cancel; Save as by default,
// Escape for Cancel. Named "prompt21641".
DocumentPrompts::ChangedAnswer askChangedOnDisk(QWidget* parent, const QString& path);

} // namespace MessageBoxes
