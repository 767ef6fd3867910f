#pragma once

#include "clipboard/ClipContent.h"
#include "data/ContactDocument.h"
#include "interchange/VcardImportContext.h"

// The paste and drop rules over the document, with no window: which commands are enabled, what
// a paste adds, which kind of data a drop stands for.
namespace ClipPaste {

// The tab of the main window's panel a sub-item paste acts on.
enum Tab { PhonesTab = 0, AddressesTab = 1, DatesTab = 2 };
// The two views of the dates tab.
inline constexpr int DatesView = 1301;
inline constexpr int AlarmsView = 1302;

// More than this many contacts after a paste is refused with text 1025.
inline constexpr int MaxContactsAfterPaste = 19999;
// More than this many phones or addresses after a paste is refused (1046, 1049).
inline constexpr int MaxSubItemsAfterPaste = 999;

struct Result
{
    bool pasted = false; // something was added; the document is to be marked modified
    int messageId = 0;   // a refusal to show (warning icon), 0 for none
    int select = -1;     // paste contacts: the row to select afterwards
    int lastRow = -1;    // paste sub-items: the row to focus (the last one)
    int datesView = 0;   // paste on the dates tab: DatesView or AlarmsView to show
};

// "Co&ller les abonnés": the contacts format, or a text that is a card or a mail address.
bool canPasteContacts(const ClipContent& content);
// "Co&ller" sub-items on that tab of a current contact.
bool canPasteSubItems(const ClipContent& content, int tab);

// Contacts from the contacts format (each gets the list bit of context.listBit in place of its
// own lists) or one contact from the text. current is the row selected before the paste.
Result pasteContacts(ContactDocument& document, const ClipContent& content, const VcardImportContext& context,
                     int current);
// Sub-items appended to the contact on that tab.
Result pasteSubItems(CAbonne& contact, int tab, const ClipContent& content);

// A drag offered to the window: accepted when it carries a private format, a picture, or a text
// that is a card, a URL or a mail address.
bool dropAccepts(const ClipContent& content);

enum class DropKind { None, Contacts, Addresses, Phones, Dates, Alarms, Bitmap };
// What a drop stands for: the last of contacts, addresses, phones, dates, alarms and picture that
// it offers; else what its text is.
DropKind dropKind(const ClipContent& content);
// The drop's content with only the block of that kind left beside its text, so that the paste
// it runs takes that block (alarms dropped with dates paste the alarms).
ClipContent narrowedTo(const ClipContent& content, DropKind kind);

} // namespace ClipPaste
