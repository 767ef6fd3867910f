#pragma once

#include "common/CommandRegistry.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <functional>

class QAction;
class QMainWindow;
class QMenu;
class QPoint;
class QToolBar;
class QWidget;

// The window's menus, toolbar and context menus, built from the command and menu tables: one
// action per command, shared by every place that shows it. Triggering an action runs its command
// through the callback; the actions' enabled and checked states follow the registry's rules.
class WindowMenus : public QObject
{
    Q_OBJECT
public:
    using Runner = std::function<void(int id)>;
    // Called before a menu or context menu opens: store what is being typed, refresh the states.
    using Preparer = std::function<void()>;

    WindowMenus(QMainWindow& window, Runner run, Preparer prepare);

    QAction* action(int id) const { return m_actions.value(id); }
    // A feature's command placed after the command it names in the menus it lists.
    void addExtra(const CommandRegistry::Extra& extra);
    // The recent-file entries of the File menu, the most recent first.
    void setRecentFiles(const QStringList& paths);
    void updateStates(const CommandRegistry& registry, const CommandState& state);

    void popUpContactMenu(const QPoint& globalPos);
    void popUpSubListMenu(SubList list, const QPoint& globalPos);

private:
    QAction* createAction(const CommandDef& def);
    void buildActions();
    void buildMenus();
    void fillMenu(QMenu* menu, MenuId id);
    void addItem(QMenu* menu, int item);
    void insertAfter(QWidget* container, QAction* action, int after);

    QMainWindow& m_window;
    Runner m_run;
    Preparer m_prepare;
    QHash<int, QAction*> m_actions;
    QList<QAction*> m_recentActions;
    QHash<int, QMenu*> m_menus; // by MenuId
    QToolBar* m_toolbar = nullptr;
    QList<std::pair<int, int>> m_subListExtras; // command, the command it follows
};
