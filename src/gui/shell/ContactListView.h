#pragma once

#include <QObject>

class CGfxListControl;
class Clock;
class DocumentSession;
class ProportionalLayout;
class QComboBox;
class QKeyEvent;
class QLabel;
class QWidget;
struct DialogUnits;

// The left side of the window: the "&Liste:" filter, the captions of the alarm and search views
// in its place, and the contact list with its type-ahead and double clicks.
class ContactListView : public QObject
{
    Q_OBJECT
public:
    ContactListView(DocumentSession& session, const Clock& clock, QWidget* panel);

    void place(ProportionalLayout& layout, const DialogUnits& du);
    void declareColumns();

    CGfxListControl* list() const { return m_contacts; }
    QComboBox* filter() const { return m_filter; }
    // The contact of the focused row, -1 for none.
    int current() const;
    // The bit of the list chosen in the filter, 0 for every contact.
    quint64 listBit() const;
    bool isAlarmView() const { return m_alarmView; }
    bool isSearchView() const { return m_searchView; }
    void setAlarmView(bool on);
    void setSearchView(bool on);

    // The filter's entries from the document's lists, keeping its position.
    void refillFilter();
    // Back to "<Tous les abonnés>" without refilling.
    void resetFilter();
    // The rows of the view and filter, in the sort of the list.
    void refill();
    // Clears the selection; selects, focuses and scrolls to the contact's row (-1: none). Asks to
    // show the contact selected.
    void select(int index);
    // Takes those contacts' rows out of the selection.
    void deselect(const QList<int>& indices);
    // The texts of the contact's row after its fields were edited in the panel.
    void updateRow(int index);

signals:
    // The contact to show on the right side (-1: none).
    void showRequested(int index);
    void selectionChanged();
    // The rows changed: their count is shown.
    void refilled();
    void editRequested();
    void modified();
    void menuRequested(const QPoint& globalPos);

private:
    void onFilterChanged();
    void onRowChanged(int row);
    void onDoubleClicked(int row, int columnId);
    bool onKey(QKeyEvent* event);
    void refillKeepingCurrent();

    DocumentSession& m_session;
    const Clock& m_clock;
    QLabel* m_label = nullptr;
    QComboBox* m_filter = nullptr;
    QLabel* m_alarmLabel = nullptr;
    QLabel* m_searchLabel = nullptr;
    CGfxListControl* m_contacts = nullptr;
    bool m_alarmView = false;
    bool m_searchView = false;
    bool m_filling = false;
};
