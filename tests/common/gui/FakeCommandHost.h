#pragma once

#include "ScriptedPrompts.h"

#include "common/CommandHost.h"
#include "common/CommandRegistry.h"
#include "reminders/FixedClock.h"
#include "telephony/CountryTable.h"

#include <QWidget>
#include <functional>
#include <memory>

class SettingsStore;

// A host for a feature's commands without the main window: a real document session, the
// caller's settings store, a fixed clock, a plain widget as the dialogs' parent, and a window
// state the test sets. It records what the commands report back.
//
//     FakeCommandHost host(settings);
//     MyFeature::registerCommands(host.registry());
//     host.document() = ...;  host.current(0);
//     QVERIFY(host.run(Cmd::Something));
//     QCOMPARE(host.changes.last().what, CommandHost::Change::Contacts);
class FakeCommandHost : public CommandHost
{
public:
    struct Report
    {
        Change what;
        int select;
        bool modified;
    };

    explicit FakeCommandHost(SettingsStore& settings, QDate today = QDate(2024, 6, 15));
    ~FakeCommandHost() override;

    // The window state the commands see; contactCount follows the document.
    CommandState snapshot;
    // Sets the current and shown contact, selected as the only row.
    void current(int index);
    QList<Report> changes;
    QList<ContactView> views;
    int commits = 0;
    // Runs when a command stores the pending edits (a test's stand-in for the typed fields).
    std::function<void()> onCommit;

    CommandRegistry& registry() { return m_registry; }
    // Runs the command through the registry, as the window does.
    bool run(int id) { return m_registry.run(*this, id); }
    bool enabled(int id) { return m_registry.isEnabled(id, state()); }
    ScriptedPrompts& prompts() override { return m_prompts; }
    CountryTable& countryTable() override { return m_countries; }
    void reloadCountries() override { ++countryReloads; }
    int countryReloads = 0;
    FixedClock& fixedClock() { return m_clock; }
    QWidget& parentWidget() { return *m_parent; }

    QWidget* dialogParent() override { return m_parent.get(); }
    DocumentSession& session() override { return *m_session; }
    SettingsStore& settings() override { return m_settings; }
    const CountryTable& countries() const override { return m_countries; }
    const Clock& clock() const override { return m_clock; }
    CommandState state() const override;
    void commitPendingEdits() override;
    void changed(Change what, int select = -1, bool modified = true) override;
    void setView(ContactView view) override;
    void deselectContacts(const QList<int>& contacts) override
    {
        for (const int c : contacts)
            snapshot.selectedContacts.removeAll(c);
    }
    void addViewListener(std::function<void(ContactView)> listener) override;
    bool runCommand(int id) override { return run(id); }

private:
    SettingsStore& m_settings;
    ScriptedPrompts m_prompts;
    std::unique_ptr<DocumentSession> m_session;
    CountryTable m_countries;
    FixedClock m_clock;
    std::unique_ptr<QWidget> m_parent;
    CommandRegistry m_registry;
    QList<std::function<void(ContactView)>> m_viewListeners;
};
