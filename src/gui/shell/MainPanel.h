#pragma once

#include "shell/ProportionalLayout.h"

#include <QWidget>
#include <functional>

class CGfxListControl;
class Clock;
class ContactListView;
class ContactPanel;
class DocumentSession;
class SettingsStore;
class TabPages;
struct CommandState;

// The panel under the toolbar: the contact list on the left, the shown contact and its tabs on
// the right, laid out again in proportion whenever the panel's size changes.
class MainPanel : public QWidget
{
    Q_OBJECT
public:
    // shown: the index of the contact the right side shows, -1 for none.
    MainPanel(DocumentSession& session, const Clock& clock, SettingsStore& settings, std::function<int()> shown,
              QWidget* parent);

    // The names under which the five lists keep their column layouts.
    static const QStringList& listNames();

    // The parts, whose controls tests reach.
    ContactListView& listView() const { return *m_list; }
    ContactPanel& contactPanel() const { return *m_contact; }
    TabPages& pages() const { return *m_pages; }

    void loadColumnLayouts(SettingsStore& settings);
    // languageChanged: the lists start again with their default columns in the new language.
    void saveColumnLayouts(SettingsStore& settings, bool languageChanged);
    // On a first start: every list's columns widened to show their headers, and each list's
    // again to show its rows the first time it has some (fitFilledColumns, after each filling).
    void fitColumnsToContents();
    void fitFilledColumns();
    // The fields whose typed text waits to be stored into the shown contact.
    QList<QWidget*> editedFields() const;
    // The view, list and tab parts of the commands' snapshot; the document parts (shown contact,
    // counts) must already be in it.
    void describe(CommandState& state) const;
    // Ctrl+A in whichever list or field has the focus.
    void selectAllIn(QWidget* focus);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void layOut();
    void setUpLists();
    QList<CGfxListControl*> columnLists() const;

    ProportionalLayout m_layout;
    ContactListView* m_list = nullptr;
    ContactPanel* m_contact = nullptr;
    TabPages* m_pages = nullptr;
    QList<CGfxListControl*> m_unfitted; // lists still to fit to their first rows
};
