#pragma once

#include "common/CommandState.h"
#include "document/DocumentSession.h"

#include <functional>

class Clock;
class DocumentPrompts;
class CountryTable;
class QWidget;
class SettingsStore;

// What a command may use of the window it runs in. The main window implements it; a feature's
// tests use the fake host of tests/common instead of building the window.
class CommandHost
{
public:
    // What a command changed, so that the window shows it again.
    enum class Change {
        Document,       // the document was replaced (new, opened): the list filter goes back to
                        // every contact, everything is refilled and no contact is current
        DocumentOpened, // as Document, then the reminder check of an opened file: with something
                        // due the alarm sound plays and the alarm view comes on
        Contacts,    // contacts or lists: the lists combo, the "Listes" tab and the contact list are
                     // refilled, then the contact `select` is selected (-1: none)
        ContactList, // only the rows to show (search marks): the contact list is refilled and the
                     // contact `select` selected
        Contact,     // the shown contact (photo, voice, dossier, fields): it is shown again
        SubItems,    // the shown contact's phones, addresses, dates or alarms: the four lists are
                     // refilled and row `select` of the current sub-list is focused
        Keys,        // the shown contact's keys: the "Sécurité" tab is refilled with key `select`
    };

    virtual ~CommandHost() = default;

    // The parent of the command's dialogs and message boxes.
    virtual QWidget* dialogParent() = 0;
    virtual DocumentSession& session() = 0;
    ContactDocument& document() { return session().document(); }
    virtual SettingsStore& settings() = 0;
    virtual const CountryTable& countries() const = 0;
    // The same table for the country list, which edits it; and the table read again from the
    // country file of the settings, after the preferences named another one.
    virtual CountryTable& countryTable() = 0;
    virtual void reloadCountries() = 0;
    // The window's questions and file dialogs, for a command that saves a file of its own.
    virtual DocumentPrompts& prompts() = 0;
    virtual const Clock& clock() const = 0;
    // The window as it is now: current contact, selections, tab, view, clipboard.
    virtual CommandState state() const = 0;
    // Stores what is being typed in the window's fields into the shown contact.
    virtual void commitPendingEdits() = 0;
    // The one way back after a change: the window shows it and, when modified is set, the
    // document is marked modified (the title gains its mark).
    virtual void changed(Change what, int select = -1, bool modified = true) = 0;
    // Switches the contact list between all contacts, the alarm view and the search results.
    virtual void setView(ContactView view) = 0;
    // Takes those contacts' rows out of the contact list's selection; the focused row stays.
    virtual void deselectContacts(const QList<int>& contacts) = 0;
    // Called after every change of the view, whoever made it.
    virtual void addViewListener(std::function<void(ContactView)> listener) = 0;
    // Runs another command as if the user had chosen it (its rule is checked).
    virtual bool runCommand(int id) = 0;
};
