/*
 * Decides what a paste or drop may do and carries it out on the contact data. The private blocks
 * come first and are decoded through ClipPayload; text is consulted when no suitable block is
 * there, and is sorted by ClipText. For a drop, dropKind picks one kind and narrowedTo strips the
 * other blocks, so that the paste functions then see a single choice. Pastes report through
 * Result, where an unset pasted flag with messageId 0 means nothing was added and there is nothing
 * to tell the user.
 */
#include "clipboard/ClipPaste.h"

#include "clipboard/ClipPayload.h"
#include "clipboard/ClipText.h"
#include "interchange/VcardReader.h"

namespace ClipPaste {

namespace {

// Absent text gives Other, so callers treat it just like text that was not recognised.
ClipText::Kind textKind(const ClipContent& content)
{
    const std::optional<QString> text = content.classifiableText();
    return text ? ClipText::classify(*text) : ClipText::Kind::Other;
}

// Appends all the pasted items or none. A block that could not be decoded and an empty list both
// return the default Result, without a message. A limit of 0 switches the check off. With a limit
// of 999 and 990 items present, 9 more are accepted (999) and 10 are refused (1000).
template <typename Item>
Result appendAll(QList<Item>& items, const std::optional<QList<Item>>& pasted, int limit, int messageId)
{
    Result r;
    if (!pasted || pasted->isEmpty())
        return r;
    if (limit > 0 && items.size() + pasted->size() > limit) {
        r.messageId = messageId;
        return r;
    }
    items.append(*pasted);
    r.pasted = true;
    r.lastRow = static_cast<int>(items.size()) - 1;
    return r;
}

} // namespace

bool canPasteContacts(const ClipContent& content)
{
    // Only the presence of the block is tested, not its content, so an enabled paste can still end
    // up adding nothing.
    if (content.has(ClipKind::Contacts))
        return true;
    const ClipText::Kind kind = textKind(content);
    return kind == ClipText::Kind::Vcard || kind == ClipText::Kind::NamedAddress
        || kind == ClipText::Kind::BareAddress;
}

bool canPasteSubItems(const ClipContent& content, int tab)
{
    switch (tab) {
    case PhonesTab:
        return content.has(ClipKind::Phones);
    case AddressesTab: {
        if (content.has(ClipKind::Addresses))
            return true;
        const ClipText::Kind kind = textKind(content);
        // A bare address also satisfies canPasteContacts, so the same text can become a contact or
        // an address, depending on the command. A URL fits only here.
        return kind == ClipText::Kind::Url || kind == ClipText::Kind::BareAddress;
    }
    case DatesTab:
        return content.has(ClipKind::Dates) || content.has(ClipKind::Alarms);
    default:
        return false;
    }
}

Result pasteContacts(ContactDocument& document, const ClipContent& content, const VcardImportContext& context,
                     int current)
{
    Result r;
    r.select = current;
    if (content.has(ClipKind::Contacts)) {
        const QByteArray& block = content.block(ClipKind::Contacts);
        const std::optional<quint32> n = ClipPayload::count(block);
        if (!n)
            return r;
        // The count comes straight from the block and may be anything up to 4294967295, so the sum
        // is made in 64 bits, where it cannot wrap below the limit. Testing it before readContacts
        // also avoids decoding a list that would be refused: with 19990 contacts present, 9 more
        // pass and 10 do not.
        if (static_cast<quint64>(*n) + static_cast<quint64>(document.contacts.size()) > MaxContactsAfterPaste) {
            r.messageId = 1025;
            return r;
        }
        // The whole list is decoded before the first insertion, so a damaged record leaves the
        // document untouched.
        const std::optional<QList<CAbonne>> contacts = ClipPayload::readContacts(block);
        if (!contacts)
            return r;
        // Each contact is taken by value because the decoded list is const and the mask must be
        // replaced before insertion.
        for (CAbonne contact : *contacts) {
            contact.listsMask = context.listBit;
            document.insertContact(contact);
        }
        r.pasted = !contacts->isEmpty();
        return r;
    }

    const std::optional<QString> text = content.classifiableText();
    if (!text)
        return r;
    const std::optional<QByteArray> card = ClipText::cardFromText(*text);
    if (!card)
        return r;
    int messageId = 0;
    const int index = VcardReader(context).importFirstCard(*card, document, &messageId);
    // The message is passed on whatever the index, so an import that added nothing can still
    // explain itself.
    r.messageId = messageId;
    if (index >= 0) {
        r.pasted = true;
        r.select = index;
    }
    return r;
}

Result pasteSubItems(CAbonne& contact, int tab, const ClipContent& content)
{
    switch (tab) {
    case PhonesTab:
        if (!content.has(ClipKind::Phones))
            return {};
        return appendAll(contact.phones, ClipPayload::readPhones(content.block(ClipKind::Phones)),
                         MaxSubItemsAfterPaste, 1046);
    case AddressesTab: {
        if (content.has(ClipKind::Addresses))
            return appendAll(contact.addresses, ClipPayload::readAddresses(content.block(ClipKind::Addresses)),
                             MaxSubItemsAfterPaste, 1049);
        // Reached only without an addresses block; a block that fails to decode does not fall back
        // to the text.
        const std::optional<QString> text = content.classifiableText();
        const std::optional<CAdresse> address = text ? ClipText::addressFromText(*text) : std::nullopt;
        if (!address)
            return {};
        contact.addresses.append(*address);
        Result r;
        r.pasted = true;
        r.lastRow = static_cast<int>(contact.addresses.size()) - 1;
        return r;
    }
    case DatesTab: {
        Result r;
        // Dates win when both blocks are present, and alarms are not tried even if the dates block
        // yields nothing. Pasting the alarms therefore needs content without a dates block, which
        // narrowedTo provides. Neither list has a limit, hence the two zeros.
        if (content.has(ClipKind::Dates)) {
            r = appendAll(contact.dates, ClipPayload::readDates(content.block(ClipKind::Dates)), 0, 0);
            r.datesView = r.pasted ? DatesView : 0;
        } else if (content.has(ClipKind::Alarms)) {
            r = appendAll(contact.alarms, ClipPayload::readAlarms(content.block(ClipKind::Alarms)), 0, 0);
            r.datesView = r.pasted ? AlarmsView : 0;
        }
        return r;
    }
    default:
        return {};
    }
}

bool dropAccepts(const ClipContent& content)
{
    // Must stay in step with dropKind: whatever is accepted here should map to a kind other than
    // None there.
    if (content.hasPrivateFormat() || content.hasBitmap)
        return true;
    return textKind(content) != ClipText::Kind::Other;
}

DropKind dropKind(const ClipContent& content)
{
    // The order of these tests is the priority. Content with contacts, phones and a picture is a
    // Bitmap; without the picture it is Phones. Text is classified only when none of these is
    // offered.
    if (content.hasBitmap)
        return DropKind::Bitmap;
    if (content.has(ClipKind::Alarms))
        return DropKind::Alarms;
    if (content.has(ClipKind::Dates))
        return DropKind::Dates;
    if (content.has(ClipKind::Phones))
        return DropKind::Phones;
    if (content.has(ClipKind::Addresses))
        return DropKind::Addresses;
    if (content.has(ClipKind::Contacts))
        return DropKind::Contacts;
    switch (textKind(content)) {
    case ClipText::Kind::Vcard:
    case ClipText::Kind::NamedAddress:
        return DropKind::Contacts;
    case ClipText::Kind::Url:
    case ClipText::Kind::BareAddress:
        return DropKind::Addresses;
    case ClipText::Kind::Other:
        break;
    }
    return DropKind::None;
}

ClipContent narrowedTo(const ClipContent& content, DropKind kind)
{
    ClipContent narrowed;
    // The text is kept because a Contacts or Addresses kind may have come from it alone, with no
    // block to paste.
    narrowed.text = content.text;
    narrowed.mailMessage = content.mailMessage;
    std::optional<ClipKind> clipKind;
    switch (kind) {
    case DropKind::Contacts: clipKind = ClipKind::Contacts; break;
    case DropKind::Addresses: clipKind = ClipKind::Addresses; break;
    case DropKind::Phones: clipKind = ClipKind::Phones; break;
    case DropKind::Dates: clipKind = ClipKind::Dates; break;
    case DropKind::Alarms: clipKind = ClipKind::Alarms; break;
    case DropKind::Bitmap: narrowed.hasBitmap = content.hasBitmap; break;
    case DropKind::None: break;
    }
    // The presence test is required, since block() dereferences the optional, which is empty when
    // the kind was derived from text.
    if (clipKind && content.has(*clipKind))
        narrowed.setBlock(*clipKind, content.block(*clipKind));
    return narrowed;
}

} // namespace ClipPaste
