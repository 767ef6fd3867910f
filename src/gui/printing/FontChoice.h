#pragma once

#include <QString>
#include <functional>

class QColor;
class QFont;
class QWidget;

// The font dialog (scalable fonts) then the colour dialog on a font string; the new string, or
// an empty one when cancelled. withCharSet: the sheet's eight-field form.
namespace FontChoice {

QString choose(QWidget* parent, const QString& stored, const QString& defaults, bool withCharSet);

// For tests: replaces both dialogs.
inline std::function<bool(QFont&, QColor&)> testChooser;

} // namespace FontChoice
