#pragma once

#include <QList>
#include <QString>

// The commands of the main window (menu 128, toolbar 128, accelerators, context menus) with
// their menu texts, keys, pictures and the rule that enables them.
namespace Cmd {
enum Id : int {
    About = 240,
    UseAddress = 32783,
    Call = 32787,
    DeleteContacts = 32798,
    EditContact = 32799,
    Search = 32800,
    NewContact = 32801,
    ManageLists = 32802,
    PlayVoice = 32803,
    CountryList = 32807,
    ManualEnvelope = 32811,
    Telephone = 32812,
    Preferences = 32813,
    Alarms = 32820,
    CopyContacts = 32834,
    PasteContacts = 32836,
    CopySubItems = 32837,
    CopyPhoto = 32838,
    CopyVoice = 32839,
    PasteSubItems = 32840,
    PastePhoto = 32841,
    PasteVoice = 32842,
    ErasePhoto = 32843,
    EraseVoice = 32844,
    ExportVCard = 32846,
    ImportVCard = 32847,
    ImportVersion10 = 32848,
    IncludeFile = 32849,
    ExportLdif = 32850,
    PrintSelection = 32852,
    PrintCurrent = 32853,
    SendEmail = 32856,
    SavePhoto = 32857,
    SaveVoice = 32859,
    PrintParameters = 32862,
    ExportText = 32863,
    ImportText = 32864,
    SelectAll = 32866,
    StartupCheck = 32867,
    PostalMailing = 32868,
    AlwaysOnTop = 32893,
    Language = 32896,
    ElectronicMailing = 32898,
    EditSubItem = 40005,
    DeleteSubItems = 40016,
    SubItemUp = 40017,
    SubItemDown = 40018,
    NewSubItem = 40097,
    EnvelopeFormats = 40222,
    PhoneSettings = 40234,
    FileNew = 57600,
    FileOpen = 57601,
    FileSave = 57603,
    FileSaveAs = 57604,
    PrintSetup = 57606,
    RecentFirst = 57616,
    RecentLast = 57624,
    Exit = 57665,
    Help = 57670,
    // The buttons of the "Sécurité" tab, by their control numbers.
    KeyAdd = 1047,
    KeyRename = 1048,
    KeyDelete = 1049,
    KeyCopy = 1054,
};
} // namespace Cmd

// When a command may run; the window evaluates the rule each time a menu opens and when idle.
enum class CommandRule {
    Always,
    Current,               // the contact list has a focused row
    RowSelected,           // at least one contact row is selected
    CurrentAndRowSelected,
    HasContacts,           // the document has contacts
    NotAlarmView,
    NotSearchView,
    ContactsOnClipboard,
    SubListCurrent,        // current and tab 0, 1 or 2
    SubListFocused,        // ... and a focused row in the sub-list
    SubListSelected,       // ... and a selected row in the sub-list
    SubItemsOnClipboard,
    PhoneFocused,          // current, tab 0 and a focused phone row
    AddressFocused,        // current, tab 1 and a focused address row
    CurrentHasPhoto,
    CurrentHasVoice,
    ImageOnClipboard,      // current and an image on the clipboard
    WaveOnClipboard,       // current and a wave sound on the clipboard
    ShownContact,          // a contact is shown on the right side
    KeySelected,           // the shown contact has a key chosen on the "Sécurité" tab
};

struct CommandDef
{
    int id;
    QString text;   // menu text, with the key after a tab; empty for a button of the window
    QString key;    // portable key sequence text, empty for none
    QString icon;   // picture name, empty for none
    CommandRule rule;
    bool checkable;
};

namespace CommandTable {
const QList<CommandDef>& all();
const CommandDef* find(int id);
// The status prompt (first line) and tooltip (second line) of the command's text.
QString statusPrompt(int id);
QString tooltip(int id);
} // namespace CommandTable
