/*
 * Walks menus and widget trees and gathers findings about badly marked texts and shared Alt
 * letters. A walk asks markerFault() about a text and puts its mnemonic() in a list of letters,
 * which addClashes() turns into findings once the walk is over. Menus are walked recursively with
 * one list of letters per menu, while the widgets of a window share a single list. Nothing is kept
 * between calls.
 */
#include "InterfaceTexts.h"

#include <QAbstractButton>
#include <QAction>
#include <QGroupBox>
#include <QHash>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QTabBar>
#include <QToolButton>

namespace InterfaceTexts {

namespace {

// The text before a menu item's shortcut, with "&&" (a shown ampersand) taken out.
QString markersOnly(const QString& text)
{
    QString shown = text.section(QLatin1Char('\t'), 0, 0);
    // Any "&" left after this marks a mnemonic: "R&&D &Tools\tCtrl+T" becomes "RD &Tools".
    shown.replace(QStringLiteral("&&"), QString());
    return shown;
}

// Groups the names by letter and reports each letter that has more than one. Entries with a null
// letter, which mnemonic() gives for a text without one, are skipped, so callers can add every
// text unchecked.
void addClashes(const QList<QPair<QChar, QString>>& letters, const QString& where, QStringList& faults)
{
    QHash<QChar, QStringList> byLetter;
    // QHash has no dependable iteration order; this list keeps the findings in the order the
    // letters were first met.
    QList<QChar> order;
    for (const auto& [letter, name] : letters) {
        if (letter.isNull())
            continue;
        if (!byLetter.contains(letter))
            order.append(letter);
        byLetter[letter].append(name);
    }
    for (QChar letter : order) {
        const QStringList& names = byLetter[letter];
        if (names.size() > 1)
            faults.append(QStringLiteral("%1: Alt+%2 is shared by %3")
                              .arg(where, QString(letter.toUpper()), names.join(QStringLiteral(" | "))));
    }
}

} // namespace

QChar mnemonic(const QString& text)
{
    const QString shown = markersOnly(text);
    const qsizetype at = shown.indexOf(QLatin1Char('&'));
    // An "&" at the very end has no letter after it; markerFault() is what reports that case.
    if (at < 0 || at + 1 >= shown.size())
        return {};
    // Lower case makes "&File" and "&find" count as the same letter, as Alt+F does not tell them
    // apart.
    return shown.at(at + 1).toLower();
}

QString markerFault(const QString& text)
{
    // The backslash is looked for in the whole text, shortcut included, while the "&" checks below
    // use the reduced text, so "Cut && &Paste" passes. Only the first fault found is returned.
    if (text.contains(QLatin1Char('\\')))
        return QStringLiteral("a literal backslash in \"%1\"").arg(text);
    const QString shown = markersOnly(text);
    if (shown.count(QLatin1Char('&')) > 1)
        return QStringLiteral("several \"&\" in \"%1\"").arg(text);
    if (shown.endsWith(QLatin1Char('&')))
        return QStringLiteral("a trailing \"&\" in \"%1\"").arg(text);
    return {};
}

QString plainFault(const QString& text)
{
    if (text.contains(QLatin1Char('&')) || text.contains(QLatin1Char('\t')) || text.contains(QLatin1Char('\\')))
        return QStringLiteral("a marker shown in \"%1\"").arg(text);
    return {};
}

// Recurses into submenus, lengthening the path with each item's raw text, so a finding reads like
// "&File > &Export > ...". Disabled items are checked too; only separators and hidden items are
// left out.
QStringList menuFaults(QMenu* menu, const QString& path)
{
    QStringList faults;
    QList<QPair<QChar, QString>> letters;
    for (QAction* action : menu->actions()) {
        if (action->isSeparator() || !action->isVisible())
            continue;
        const QString text = action->text();
        const QString where = path + QStringLiteral(" > ") + text;
        if (const QString fault = markerFault(text); !fault.isEmpty())
            faults.append(where + QStringLiteral(": ") + fault);
        letters.append({mnemonic(text), text});
        if (action->menu())
            faults += menuFaults(action->menu(), where);
    }
    // The letters hold this menu's own items only, since a submenu has its own list in the
    // recursive call: the same letter in a menu and in its submenu is no clash.
    addClashes(letters, path, faults);
    return faults;
}

QStringList menuBarFaults(QMenuBar* bar)
{
    QStringList faults;
    QList<QPair<QChar, QString>> letters;
    for (QAction* action : bar->actions()) {
        if (!action->isVisible())
            continue;
        if (const QString fault = markerFault(action->text()); !fault.isEmpty())
            faults.append(QStringLiteral("menu bar: ") + fault);
        letters.append({mnemonic(action->text()), action->text()});
        if (action->menu())
            faults += menuFaults(action->menu(), action->text());
    }
    addClashes(letters, QStringLiteral("menu bar"), faults);
    return faults;
}

QStringList windowFaults(QWidget* window, const QList<QPair<QChar, QString>>& extraLetters, bool clashes)
{
    QStringList faults;
    // Findings start with this name; the title serves when the window has no object name.
    const QString name = window->objectName().isEmpty() ? window->windowTitle() : window->objectName();
    if (const QString fault = plainFault(window->windowTitle()); !fault.isEmpty())
        faults.append(name + QStringLiteral(" title: ") + fault);
    QList<QPair<QChar, QString>> letters = extraLetters;
    // Visibility is judged relative to the window, so the checks also work before it is shown, and
    // widgets on a hidden page are left out.
    const auto visible = [window](QWidget* w) { return w->isVisibleTo(window); };
    for (QLabel* label : window->findChildren<QLabel*>()) {
        if (!visible(label) || label->textFormat() == Qt::RichText || label->text().isEmpty())
            continue;
        const QString text = label->text();
        // An "&" in a label underlines a letter only when the label has a buddy to receive the
        // focus; without one it is drawn as a character.
        const bool hasMnemonic = !mnemonic(text).isNull();
        // A text of several lines is an explanation, whose "&" are meant to be read.
        if (hasMnemonic && !label->buddy() && !text.contains(QLatin1Char('\n')))
            faults.append(name + QStringLiteral(": label without a field shows its \"&\": ") + text);
        else if (const QString fault = markerFault(text); !fault.isEmpty() && label->buddy())
            faults.append(name + QStringLiteral(": ") + fault);
        // A label whose field is disabled does not claim its letter, so another control may use
        // it.
        if (hasMnemonic && label->buddy() && label->buddy()->isEnabled())
            letters.append({mnemonic(text), QStringLiteral("label \"%1\"").arg(text)});
    }
    for (QAbstractButton* button : window->findChildren<QAbstractButton*>()) {
        if (!visible(button) || button->text().isEmpty())
            continue;
        // A tool button with a default action takes its text from that action, so it is not judged
        // as a text of the window.
        if (auto* tool = qobject_cast<QToolButton*>(button); tool && tool->defaultAction())
            continue;
        if (const QString fault = markerFault(button->text()); !fault.isEmpty())
            faults.append(name + QStringLiteral(": ") + fault);
        // The markers of a disabled button are still checked above; only its letter is left free.
        if (button->isEnabled())
            letters.append({mnemonic(button->text()), QStringLiteral("button \"%1\"").arg(button->text())});
    }
    for (QGroupBox* box : window->findChildren<QGroupBox*>()) {
        if (!visible(box) || box->title().isEmpty())
            continue;
        if (const QString fault = markerFault(box->title()); !fault.isEmpty())
            faults.append(name + QStringLiteral(": ") + fault);
        letters.append({mnemonic(box->title()), QStringLiteral("group \"%1\"").arg(box->title())});
    }
    for (QTabBar* tabs : window->findChildren<QTabBar*>()) {
        if (!visible(tabs))
            continue;
        // Every tab counts, not just the current one, because all their titles are on the bar
        // together.
        for (int i = 0; i < tabs->count(); ++i) {
            if (const QString fault = markerFault(tabs->tabText(i)); !fault.isEmpty())
                faults.append(name + QStringLiteral(": ") + fault);
            letters.append({mnemonic(tabs->tabText(i)), QStringLiteral("tab \"%1\"").arg(tabs->tabText(i))});
        }
    }
    if (clashes)
        addClashes(letters, name, faults);
    return faults;
}

} // namespace InterfaceTexts
