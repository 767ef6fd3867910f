/*
 * Stands in for the main window so that a feature's commands run against a real document session.
 * Commands read a state built from the test's snapshot and the document; what they report goes
 * into public lists and counters, and a report may also move the selection or mark the session
 * modified.
 */
#include "FakeCommandHost.h"

FakeCommandHost::FakeCommandHost(SettingsStore& settings, QDate today)
    : m_settings(settings)
    , m_session(std::make_unique<DocumentSession>(m_prompts, &settings))
    , m_clock(today)
    , m_parent(std::make_unique<QWidget>())
{
    m_registry.attach(*this);
}

FakeCommandHost::~FakeCommandHost() = default;

void FakeCommandHost::current(int index)
{
    snapshot.current = index;
    snapshot.shown = index;
    snapshot.selectedContacts = index >= 0 ? QList<int>{index} : QList<int>{};
}

CommandState FakeCommandHost::state() const
{
    // Works on a copy, so the values derived from the document never reach the snapshot; the shown
    // and current indexes must lie inside the document.
    CommandState s = snapshot;
    const auto& contacts = m_session->document().contacts;
    s.contactCount = int(contacts.size());
    if (s.hasShown())
        s.keyCount = int(contacts[s.shown].keys.size());
    if (s.hasCurrent()) {
        s.currentHasPhoto = !contacts[s.current].photo.isEmpty();
        s.currentHasVoice = !contacts[s.current].voice.isEmpty();
    }
    return s;
}

void FakeCommandHost::commitPendingEdits()
{
    ++commits;
    if (onCommit)
        onCommit();
}

void FakeCommandHost::changed(Change what, int select, bool modified)
{
    changes.append({what, select, modified});
    if (what == Change::Contacts || what == Change::ContactList)
        current(select);
    if (modified)
        m_session->setModified(true);
}

void FakeCommandHost::setView(ContactView view)
{
    if (snapshot.view == view)
        return;
    snapshot.view = view;
    views.append(view);
    // Loops over a copy, so a listener may add another meanwhile; the new one is first called at
    // the next change of view.
    const auto listeners = m_viewListeners;
    for (const auto& listener : listeners)
        listener(view);
}

void FakeCommandHost::addViewListener(std::function<void(ContactView)> listener)
{
    m_viewListeners.append(std::move(listener));
}
