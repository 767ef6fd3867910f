#pragma once

#include <QString>

class QWidget;

// Names for screen readers where Qt gives none. Qt names a control after the label whose buddy
// it is, or the group box it sits in, but not a list, a table or a tab widget (their interfaces
// read the widget's own accessible name only), and an icon-only button has no text to read.
// Such controls get, in this order: the text of the label whose buddy they are, the title of
// their group box, the tab of the page they are on, their tooltip, the title of the dialog when
// it is the dialog's only list; a tab widget gets the names of its tabs.
namespace AccessibleNames {

// "&Liste :" read as "Liste", "...Jours AVANT..." as "Jours AVANT".
QString plain(const QString& labelText);
// Fills the missing names of the focusable controls of the window.
void complete(QWidget* window);
// Completes every window of the application as it is shown.
void install();

} // namespace AccessibleNames
