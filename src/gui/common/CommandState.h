#pragma once

#include <QList>
#include <QStringList>

// Which sub-item list the sub-item commands act on: the list of the shown tab, and on the
// "Alarmes" tab the one its radio buttons choose.
enum class SubList { None, Phones, Addresses, Dates, Alarms };

// What the contact list shows.
enum class ContactView { Contacts, Alarms, Search };

// A plain copy of what the enabling rules and the commands look at, taken from the window just
// before a rule is evaluated or a command runs. Indices are array indices of the document.
struct CommandState
{
    enum Tab { TabPhones = 0, TabAddresses, TabAlarms, TabDossier, TabLists, TabKeys };

    int contactCount = 0;          // contacts in the document
    int current = -1;              // the contact of the focused row of the contact list, -1 for none
    int shown = -1;                // the contact shown on the right side, -1 for none
    QList<int> selectedContacts;   // the contacts of the selected rows, in row order
    QList<int> listedContacts;     // the contacts of every row, in row order
    ContactView view = ContactView::Contacts;
    int listFilter = 0;            // entry of the "&Liste:" combo: 0 every contact, i the list i - 1
    quint64 listBit = 0;           // the bit of that list, 0 for every contact
    bool topMost = false;
    bool opening = false;          // the start's file is still being read: no document yet

    int tab = TabPhones;
    SubList subList = SubList::Phones;
    int subFocused = -1;           // focused row of that sub-list
    QList<int> subSelected;        // selected rows of that sub-list (rows are in array order)
    int keyIndex = -1;             // the key chosen on the "Sécurité" tab
    int keyCount = 0;              // keys of the shown contact
    QString keySelectedText;       // the text selected in the key's edit box

    bool currentHasPhoto = false;
    bool currentHasVoice = false;
    QStringList clipboardFormats;  // the formats on the clipboard now

    bool hasCurrent() const { return current >= 0 && current < contactCount; }
    bool hasShown() const { return shown >= 0 && shown < contactCount; }
    bool hasKey() const { return hasShown() && keyIndex >= 0 && keyIndex < keyCount; }
};
