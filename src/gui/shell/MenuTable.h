#pragma once

#include "common/CommandRegistry.h"

#include <QList>
#include <QString>

// Where the window shows its commands: the menu bar with its submenus, the toolbar and the
// context menus, as lists of command ids. The window builds them from here; a feature's extra
// commands (CommandRegistry::addExtra) are placed after the command they name.
namespace MenuTable {

constexpr int Separator = 0;
constexpr int RecentFiles = -1; // the recent-file entries 57616 to 57624
// An item that opens that submenu.
constexpr int submenu(MenuId id) { return -1000 - int(id); }
constexpr bool isSubmenu(int item) { return item <= -1000; }
constexpr MenuId submenuOf(int item) { return MenuId(-1000 - item); }

struct Menu
{
    MenuId id;
    int title;    // string table text
    QString icon; // picture name, empty for none
    QList<int> items;
};

// The menu bar's menus in order, then their submenus, then the "Abonnés" context menu.
const QList<Menu>& menus();
const Menu* find(MenuId id);
// The menus of the menu bar, in order.
QList<MenuId> menuBar();
// The toolbar's buttons, Separator between groups.
const QList<int>& toolBar();
// The context menu of a sub-item list.
QList<int> subListMenu(SubList list);

} // namespace MenuTable
