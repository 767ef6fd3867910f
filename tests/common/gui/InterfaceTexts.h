#pragma once

#include <QChar>
#include <QString>
#include <QStringList>

class QMenu;
class QMenuBar;
class QWidget;

// Checks of the texts a window shows: markers that leak into what the user reads (a literal
// "\t", an "&" that is shown instead of underlining, a menu text's "..." in a title) and
// mnemonics that two controls of one window share, so that Alt+letter reaches the wrong one.
// Each check gives a list of findings, empty when all is well, for a readable failure.
namespace InterfaceTexts {

// The mnemonic letter of a text ("&Fichier" gives 'f'), or a null character.
QChar mnemonic(const QString& text);
// What is wrong with a text that may carry a mnemonic: a literal backslash sequence, more than
// one "&", an "&" at the end.
QString markerFault(const QString& text);
// A text shown as is (a window title, a label without buddy): any "&" or "\t" is a fault.
QString plainFault(const QString& text);

// Every item of the menu and its submenus: markers, and two items of one menu sharing a letter.
QStringList menuFaults(QMenu* menu, const QString& path);
// The menu bar's titles and every menu under them.
QStringList menuBarFaults(QMenuBar* bar);

// The widgets of the window that are visible now: labels whose "&" is shown (no buddy), markers
// in labels, buttons, group boxes and tab texts, a title with markers, and (clashes) two of them
// or of extraLetters (a menu bar's titles, say) answering to one letter.
QStringList windowFaults(QWidget* window, const QList<QPair<QChar, QString>>& extraLetters = {}, bool clashes = true);

} // namespace InterfaceTexts
