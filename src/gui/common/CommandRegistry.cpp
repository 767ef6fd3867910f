#include "common/CommandRegistry.h"

#include "common/CommandHost.h"
#include "common/CommandRules.h"

void CommandRegistry::add(int id, Handler run, Predicate enabled)
{
    m_commands.insert(id, Command{std::move(run), std::move(enabled), CommandRule::Always, false});
}

void CommandRegistry::addExtra(const CommandDef& def, const QList<MenuPlace>& places, Handler run, Predicate enabled)
{
    m_commands.insert(def.id, Command{std::move(run), std::move(enabled), def.rule, true});
    m_extras.append(Extra{def, places});
    if (m_extraHandler)
        m_extraHandler(m_extras.last());
}

void CommandRegistry::addSetup(Setup setup)
{
    if (m_host)
        setup(*m_host);
    m_setups.append(std::move(setup));
}

void CommandRegistry::setDoubleClick(SubList list, CellHandler handler)
{
    m_doubleClicks.insert(int(list), std::move(handler));
}

bool CommandRegistry::isEnabled(int id, const CommandState& state) const
{
    const auto it = m_commands.constFind(id);
    if (it == m_commands.cend())
        return false;
    // Until the start's file is in, only what needs no document may run: a command working on
    // the empty document meanwhile would be lost when the file replaces it.
    if (state.opening && id != Cmd::Exit && id != Cmd::Help && id != Cmd::About && id != Cmd::AlwaysOnTop)
        return false;
    if (it->enabled)
        return it->enabled(state);
    return it->hasRule ? CommandRules::holds(it->rule, state) : CommandRules::holds(id, state);
}

bool CommandRegistry::run(CommandHost& host, int id) const
{
    const auto it = m_commands.constFind(id);
    if (it == m_commands.cend())
        return false;
    // Whatever the command's source, what was typed in a field reaches the contact first:
    // otherwise a dialog would show, and write back, the contact without it.
    host.commitPendingEdits();
    if (!isEnabled(id, host.state()))
        return false;
    // A copy: the handler may add commands while it runs.
    const Handler handler = it->run;
    handler(host);
    return true;
}

void CommandRegistry::doubleClick(CommandHost& host, SubList list, int row, int column) const
{
    const auto it = m_doubleClicks.constFind(int(list));
    if (it == m_doubleClicks.cend())
        return;
    host.commitPendingEdits();
    const CellHandler handler = *it;
    handler(host, row, column);
}

void CommandRegistry::attach(CommandHost& host)
{
    m_host = &host;
    const QList<Setup> setups = m_setups;
    for (const auto& setup : setups)
        setup(host);
}

void CommandRegistry::setExtraHandler(std::function<void(const Extra&)> handler)
{
    m_extraHandler = std::move(handler);
    if (m_extraHandler)
        for (const Extra& extra : m_extras)
            m_extraHandler(extra);
}
