#pragma once

#include <QDialog>

class ContactDocument;
class QListWidget;
class QPushButton;

// The lists management dialog: creates, renames and deletes the document's lists. Every change
// marks the document modified; changed() tells whether anything changed.
class CGestionListesDlg : public QDialog
{
    Q_OBJECT
public:
    CGestionListesDlg(ContactDocument& document, QWidget* parent = nullptr);

    bool changed() const { return m_changed; }
    QListWidget* listBox() const { return m_list; }
    QPushButton* newButton() const { return m_new; }
    QPushButton* editButton() const { return m_edit; }
    QPushButton* deleteButton() const { return m_delete; }

    void newList();
    void editList();
    void deleteList();

signals:
    // A list was deleted: its bit is now free and may go to the next new list.
    void listRemoved(quint64 bit);

private:
    void refill(int select);
    void updateButtons();
    void markChanged();

    ContactDocument& m_document;
    QListWidget* m_list;
    QPushButton* m_new;
    QPushButton* m_edit;
    QPushButton* m_delete;
    bool m_changed = false;
};
