#pragma once

#include <QList>
#include <QWidget>

class ContactDocument;
class QComboBox;
class QListWidget;
class QPushButton;

// The "&Liste:" combo and the multiple-selection contact list of dialogs 326 and 281, with the
// buttons "A&ucun", "T&ous", "Liste &Impression" and "&Sélectionnés".
class ContactPicker : public QWidget
{
    Q_OBJECT

public:
    // listEntry: the entry of the main window's list combo (0 every contact); mainSelection: the
    // contacts selected in the main window.
    ContactPicker(const ContactDocument& document, int listEntry, const QList<int>& mainSelection,
                  QWidget* parent = nullptr);

    // The selected contacts, in list order (contact indices).
    QList<int> selectedContacts() const;

    QComboBox* listCombo() const { return m_lists; }
    QListWidget* contactList() const { return m_contacts; }
    QPushButton* noneButton() const { return m_none; }
    QPushButton* allButton() const { return m_all; }
    QPushButton* printListButton() const { return m_printList; }
    QPushButton* selectedButton() const { return m_selected; }

signals:
    void selectionChanged();

private:
    void fill();
    void selectWhere(const std::function<bool(int)>& wanted);

    const ContactDocument& m_document;
    QList<int> m_mainSelection;
    QComboBox* m_lists;
    QListWidget* m_contacts;
    QPushButton* m_none;
    QPushButton* m_all;
    QPushButton* m_printList;
    QPushButton* m_selected;
};
