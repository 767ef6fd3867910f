#pragma once

#include "common/CommandState.h"
#include "common/CommandTable.h"

#include <QHash>
#include <QList>
#include <functional>

class CommandHost;

// The menus and bars of the main window, where a command beyond the table may be placed.
enum class MenuId { File, Import, Export, Print, Edit, Mailing, Contact, Copy, Paste, Tools, Help,
                    ContactPopup, SubListPopup, ToolBar };

struct MenuPlace
{
    MenuId menu;
    int after = 0; // the command it follows; 0 puts it at the end
};

// The commands of the program by id. Every feature folder adds its own from one registration
// call; the window creates its actions from the command table, asks the registry which are
// enabled and forwards every command to it, whatever its source (menu, key, toolbar button,
// context menu, double click).
class CommandRegistry
{
public:
    using Handler = std::function<void(CommandHost&)>;
    using Predicate = std::function<bool(const CommandState&)>;
    using CellHandler = std::function<void(CommandHost& host, int row, int column)>;
    using Setup = std::function<void(CommandHost&)>;

    struct Extra
    {
        CommandDef def;
        QList<MenuPlace> places;
    };

    // The command of the table with that id. enabled empty: the table's rule; otherwise it
    // replaces that rule (a paste command that looks at the clipboard's formats, say).
    void add(int id, Handler run, Predicate enabled = {});
    // A command the table does not hold: its menu text (a string table text), key and picture,
    // the rule def.rule unless enabled is given, and where the window shows it.
    void addExtra(const CommandDef& def, const QList<MenuPlace>& places, Handler run, Predicate enabled = {});
    // Work done once with the window: a window beside it, a listener of its views.
    void addSetup(Setup setup);
    // What a double click on a cell of a sub-item list does (the window handles the contact list).
    void setDoubleClick(SubList list, CellHandler handler);

    bool contains(int id) const { return m_commands.contains(id); }
    QList<int> ids() const { return m_commands.keys(); }
    const QList<Extra>& extras() const { return m_extras; }
    // Registered and its rule holds.
    bool isEnabled(int id, const CommandState& state) const;
    // Stores the pending edits, takes a fresh snapshot and runs the command when it is enabled.
    // False when it is unknown or disabled.
    bool run(CommandHost& host, int id) const;
    void doubleClick(CommandHost& host, SubList list, int row, int column) const;

    // The host the setups run with: those added before run now, later ones at once.
    void attach(CommandHost& host);
    // Called with every extra command, those added so far first: the window shows them.
    void setExtraHandler(std::function<void(const Extra&)> handler);

private:
    struct Command
    {
        Handler run;
        Predicate enabled;
        CommandRule rule = CommandRule::Always;
        bool hasRule = false;
    };
    QHash<int, Command> m_commands;
    QList<Extra> m_extras;
    QList<Setup> m_setups;
    QHash<int, CellHandler> m_doubleClicks;
    std::function<void(const Extra&)> m_extraHandler;
    CommandHost* m_host = nullptr;
};
