/*
 * Turns the command table into one QAction per command and hangs those shared actions in the menu
 * bar, the contact popup and the toolbar. The constructor makes the actions before the menus,
 * since menus and toolbar look them up by command id. Features then add their commands through
 * addExtra, which needs the menus and toolbar to exist. A triggered action goes to the run
 * callback with its id, while the prepare callback runs before a menu opens so that the states are
 * fresh. The sub-item popup is the exception: it is built anew for each opening, with its extra
 * commands kept in a list until then.
 */
#include "shell/WindowMenus.h"

#include "app/StringTable.h"
#include "common/CommandRules.h"
#include "common/ZorvikIcons.h"
#include "shell/MenuTable.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>

namespace {

// The platform's usual path abbreviation: the first folder, "...", and as many of the last
// parts as fit.
QString shortenedPath(const QString& path, int maxLength)
{
    // A path that already fits is returned unchanged. As an example for the rest, take
    // /home/ann/docs/work/contacts.txt (32 characters) with a limit of 30: the head is /home, the
    // tail grows to /work/contacts.txt, and adding /docs would reach 31, so the result is
    // /home/.../work/contacts.txt.
    if (path.size() <= maxLength)
        return path;
    const QChar sep = QLatin1Char('/');
    const QStringList parts = path.split(sep);
    const QString fileName = parts.value(parts.size() - 1);
    const QString ellipsis = QStringLiteral("...");
    // An absolute path splits into an empty first part, so parts 0 and 1 together give "/home".
    // With two parts or fewer there is no folder to set apart and the head stays empty.
    QString head = parts.size() > 2 ? parts[0] + sep + parts[1] : QString();
    QString tail = sep + fileName;
    // Walks backwards from the last folder and stops before parts 0 and 1, which the head already
    // holds.
    for (int i = int(parts.size()) - 2; i > 1; --i) {
        const QString longer = sep + parts[i] + tail;
        if (head.size() + ellipsis.size() + longer.size() > maxLength)
            break;
        tail = longer;
    }
    QString result = head + sep + ellipsis + tail;
    if (result.size() > maxLength)
        result = ellipsis + tail;
    // Last resort for a long file name: its end is kept, so with a limit of 30 the text is "..."
    // and the last 27 characters.
    if (result.size() > maxLength)
        result = ellipsis + fileName.right(maxLength - int(ellipsis.size()));
    return result;
}

bool isRecent(int id)
{
    return id >= Cmd::RecentFirst && id <= Cmd::RecentLast;
}

} // namespace

WindowMenus::WindowMenus(QMainWindow& window, Runner run, Preparer prepare)
    : QObject(&window)
    , m_window(window)
    , m_run(std::move(run))
    , m_prepare(std::move(prepare))
{
    buildActions();
    buildMenus();
}

QAction* WindowMenus::createAction(const CommandDef& def)
{
    auto* action = new QAction(def.text, &m_window);
    if (!def.icon.isEmpty())
        action->setIcon(ZorvikIcons::icon(def.icon));
    // The table's keys are read in the portable, untranslated notation, so they mean the same
    // under each interface language.
    if (!def.key.isEmpty())
        action->setShortcut(QKeySequence(def.key, QKeySequence::PortableText));
    action->setStatusTip(CommandTable::statusPrompt(def.id));
    const QString tip = CommandTable::tooltip(def.id);
    // Without a tooltip of its own the command shows its menu text, cut at the tab and without
    // mnemonic marks: "&Save\tCtrl+S" becomes "Save".
    QString plain = def.text.section(QLatin1Char('\t'), 0, 0);
    plain.remove(QLatin1Char('&'));
    action->setToolTip(tip.isEmpty() ? plain : tip);
    action->setCheckable(def.checkable);
    // Keeps macOS from moving the item to the application menu because of its wording.
    action->setMenuRole(QAction::NoRole);
    const int id = def.id;
    // The triggered signal does not fire on setChecked, so updateStates can set check marks
    // without running commands. The id is captured by value because def is only a reference to the
    // caller's entry.
    connect(action, &QAction::triggered, this, [this, id] { m_run(id); });
    // Added to the window so that its shortcut works wherever the focus is.
    m_window.addAction(action);
    m_actions.insert(def.id, action);
    return action;
}

void WindowMenus::buildActions()
{
    for (const auto& def : CommandTable::all()) {
        if (!def.text.isEmpty()) // an empty text: a button of the window, not a menu item
            createAction(def);
    }
    // The recent-file actions start without text; setRecentFiles fills them. They are kept both by
    // id, for the lookup, and in order, so that position i shows path i.
    for (int id = Cmd::RecentFirst; id <= Cmd::RecentLast; ++id) {
        auto* action = new QAction(&m_window);
        action->setStatusTip(CommandTable::statusPrompt(id));
        connect(action, &QAction::triggered, this, [this, id] { m_run(id); });
        m_actions.insert(id, action);
        m_recentActions.append(action);
    }
}

void WindowMenus::addItem(QMenu* menu, int item)
{
    // An item is a separator, the recent-file block, a submenu or a command id, tested in that
    // order. An id without an action adds nothing.
    if (item == MenuTable::Separator) {
        menu->addSeparator();
    } else if (item == MenuTable::RecentFiles) {
        for (auto* action : m_recentActions)
            menu->addAction(action);
    } else if (MenuTable::isSubmenu(item)) {
        const MenuTable::Menu* def = MenuTable::find(MenuTable::submenuOf(item));
        QMenu* sub = def->icon.isEmpty() ? menu->addMenu(StringTable::text(def->title))
                                         : menu->addMenu(ZorvikIcons::icon(def->icon), StringTable::text(def->title));
        // Recurses through fillMenu, so a submenu is registered and prepared like a top-level
        // menu.
        fillMenu(sub, def->id);
    } else if (QAction* action = m_actions.value(item)) {
        menu->addAction(action);
    }
}

void WindowMenus::fillMenu(QMenu* menu, MenuId id)
{
    // Registered under its id so that addExtra can find the menu later.
    m_menus.insert(int(id), menu);
    connect(menu, &QMenu::aboutToShow, this, [this] { m_prepare(); });
    for (int item : MenuTable::find(id)->items)
        addItem(menu, item);
}

void WindowMenus::buildMenus()
{
    for (MenuId id : MenuTable::menuBar())
        fillMenu(m_window.menuBar()->addMenu(StringTable::text(MenuTable::find(id)->title)), id);
    // Belongs to no menu bar, so the window is its parent and frees it.
    fillMenu(new QMenu(StringTable::text(MenuTable::find(MenuId::ContactPopup)->title), &m_window),
             MenuId::ContactPopup);

    m_toolbar = m_window.addToolBar(StringTable::text(10012));
    // QMainWindow identifies toolbars by object name when it saves and restores its layout.
    m_toolbar->setObjectName(QStringLiteral("MainToolBar"));
    m_toolbar->setMovable(false);
    m_toolbar->setFloatable(false);
    m_toolbar->setIconSize(QSize(16, 16));
    // With this action disabled the user cannot hide the toolbar from the window's context menu.
    m_toolbar->toggleViewAction()->setEnabled(false);
    for (int id : MenuTable::toolBar()) {
        if (id == MenuTable::Separator)
            m_toolbar->addSeparator();
        else
            m_toolbar->addAction(m_actions.value(id));
    }
}

void WindowMenus::insertAfter(QWidget* container, QAction* action, int after)
{
    // A null "before" makes insertAction append. That is the outcome for 0, for a command this
    // container does not hold and for one that stands last.
    QAction* before = nullptr;
    if (after != 0) {
        const QList<QAction*> actions = container->actions();
        const qsizetype at = actions.indexOf(m_actions.value(after));
        // With A, B, C and after = A, the new action goes before B. A second one placed after A
        // then lands before the first: A, second, first, B, C.
        if (at >= 0 && at + 1 < actions.size())
            before = actions[at + 1];
    }
    container->insertAction(before, action);
}

void WindowMenus::addExtra(const CommandRegistry::Extra& extra)
{
    // A command that already has an action reuses it, so its shortcut is not registered twice.
    QAction* action = m_actions.value(extra.def.id);
    if (!action)
        action = createAction(extra.def);
    for (const MenuPlace& place : extra.places) {
        // This menu does not exist between openings, so the place is noted and applied in
        // popUpSubListMenu.
        if (place.menu == MenuId::SubListPopup) {
            m_subListExtras.append({extra.def.id, place.after});
            continue;
        }
        QWidget* container = place.menu == MenuId::ToolBar ? static_cast<QWidget*>(m_toolbar)
                                                            : m_menus.value(int(place.menu));
        // A place in a menu that was not built is passed over.
        if (container)
            insertAfter(container, action, place.after);
    }
}

void WindowMenus::setRecentFiles(const QStringList& paths)
{
    for (int i = 0; i < m_recentActions.size(); ++i) {
        QAction* action = m_recentActions[i];
        if (i < paths.size()) {
            QString shown = shortenedPath(paths[i], 30);
            // Doubled so that the menu shows the ampersand instead of taking it for a mnemonic.
            // This follows the shortening, so the doubling does not count towards the 30
            // characters.
            shown.replace(QLatin1Char('&'), QStringLiteral("&&"));
            action->setText(QStringLiteral("&%1 %2").arg(i + 1).arg(shown));
            action->setToolTip(paths[i]);
            action->setVisible(true);
            // Needed after an empty list, which leaves the first action disabled as the
            // placeholder.
            action->setEnabled(true);
        } else {
            action->setVisible(false);
        }
    }
    // Without recent files the menu shows the framework's inactive placeholder.
    if (paths.isEmpty()) {
        // The loop above has hidden all entries; the first one is brought back as the placeholder.
        m_recentActions[0]->setText(StringTable::text(10014));
        m_recentActions[0]->setVisible(true);
        m_recentActions[0]->setEnabled(false);
    }
}

void WindowMenus::updateStates(const CommandRegistry& registry, const CommandState& state)
{
    for (auto it = m_actions.cbegin(); it != m_actions.cend(); ++it) {
        // Recent-file entries are governed by setRecentFiles; enabling them here would make the
        // placeholder clickable.
        if (isRecent(it.key()))
            continue;
        it.value()->setEnabled(registry.isEnabled(it.key(), state));
        // No value means that the command has no check state to follow, and the action is left as
        // it is.
        if (const auto checked = CommandRules::checked(it.key(), state))
            it.value()->setChecked(*checked);
    }
}

void WindowMenus::popUpContactMenu(const QPoint& globalPos)
{
    m_prepare();
    m_menus.value(int(MenuId::ContactPopup))->popup(globalPos);
}

void WindowMenus::popUpSubListMenu(SubList list, const QPoint& globalPos)
{
    // Lives on the stack for this one opening. The actions belong to the window and survive it.
    QMenu menu(&m_window);
    for (int item : MenuTable::subListMenu(list))
        addItem(&menu, item);
    for (const auto& [id, after] : m_subListExtras)
        insertAfter(&menu, m_actions.value(id), after);
    // This menu does not pass through fillMenu, so nothing else calls the preparer when it opens.
    // The call comes before exec, which blocks until the menu closes.
    m_prepare();
    menu.exec(globalPos);
}
