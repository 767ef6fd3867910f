/*
 * Holds the definitions of the main window's commands in one list, built on first use and built
 * again when the language in use changes. find searches that list through all(), so every lookup
 * also checks the language first. The menu texts come from text ids written in the rows, while
 * statusPrompt and tooltip skip the list and read the string table under the command id itself.
 */
#include "common/CommandTable.h"

#include "app/StringTable.h"

namespace CommandTable {

namespace {

// Resolves the menu texts while building, so the definitions hold finished strings in the language
// of that moment and do not follow a later change by themselves.
QList<CommandDef> build()
{
    using R = CommandRule;
    // Menu texts are string table texts; 0 for the window's buttons, which are not menu items.
    auto c = [](int id, int text, const char* key, const char* icon, R rule, bool check = false) {
        // Text id 0 is never looked up: the definition gets an empty text, as for the four key
        // buttons at the end of the list.
        return CommandDef{id, text ? StringTable::text(text) : QString(), QString::fromLatin1(key),
                          QString::fromLatin1(icon), rule, check};
    };
    // A row gives command id, menu text id, key, picture and rule, then true if the command is
    // checkable. Cmd::Search, for example, takes text 10122, key F3 and the picture "search", is
    // always enabled and can be checked. Each id must appear once, because find stops at the first
    // match.
    return {
        c(Cmd::FileOpen, 10100, "Ctrl+O", "open", R::Always),
        c(Cmd::FileSave, 10101, "Ctrl+S", "save", R::Always),
        c(Cmd::FileSaveAs, 10102, "", "", R::Always),
        c(Cmd::FileNew, 10103, "", "new", R::Always),
        c(Cmd::ExportVCard, 10104, "", "", R::RowSelected),
        c(Cmd::ExportLdif, 10105, "", "", R::RowSelected),
        c(Cmd::ExportText, 10106, "", "", R::RowSelected),
        c(Cmd::ImportVCard, 10107, "", "", R::Always),
        c(Cmd::ImportVersion10, 10108, "", "", R::Always),
        c(Cmd::IncludeFile, 10109, "", "", R::Always),
        c(Cmd::ImportText, 10110, "", "", R::Always),
        c(Cmd::PrintCurrent, 10111, "", "print-current", R::Current),
        c(Cmd::PrintSelection, 10112, "", "print-selection", R::HasContacts),
        c(Cmd::PrintParameters, 10113, "", "", R::Always),
        c(Cmd::PrintSetup, 10114, "", "", R::Always),
        c(Cmd::Exit, 10115, "", "", R::Always),
        c(Cmd::CopyContacts, 10116, "", "", R::CurrentAndRowSelected),
        c(Cmd::PasteContacts, 10117, "", "", R::ContactsOnClipboard),
        c(Cmd::NewContact, 10118, "Ctrl+N", "contact-new", R::NotAlarmView),
        c(Cmd::EditContact, 10119, "Ctrl+R", "contact-edit", R::Current),
        c(Cmd::DeleteContacts, 10120, "Ctrl+Del", "contact-delete", R::RowSelected),
        c(Cmd::Alarms, 10121, "F8", "alarms", R::NotSearchView, true),
        c(Cmd::Search, 10122, "F3", "search", R::Always, true),
        c(Cmd::SelectAll, 10123, "Ctrl+A", "", R::Always),
        c(Cmd::PostalMailing, 10124, "", "", R::HasContacts),
        c(Cmd::ElectronicMailing, 10125, "", "", R::Always),
        c(Cmd::ManualEnvelope, 10126, "Ctrl+I", "", R::Always),
        c(Cmd::Telephone, 10127, "Ctrl+T", "", R::Always),
        c(Cmd::SendEmail, 10128, "Ctrl+M", "email", R::RowSelected),
        c(Cmd::CopySubItems, 10129, "", "", R::SubListSelected),
        c(Cmd::CopyPhoto, 10130, "", "", R::CurrentHasPhoto),
        c(Cmd::CopyVoice, 10131, "", "", R::CurrentHasVoice),
        c(Cmd::PasteSubItems, 10132, "", "", R::SubItemsOnClipboard),
        c(Cmd::PastePhoto, 10133, "", "", R::ImageOnClipboard),
        c(Cmd::PasteVoice, 10134, "", "", R::WaveOnClipboard),
        c(Cmd::NewSubItem, 10135, "Ins", "sub-new", R::SubListCurrent),
        c(Cmd::EditSubItem, 10136, "Ctrl+E", "sub-edit", R::SubListFocused),
        c(Cmd::DeleteSubItems, 10137, "Ctrl+D", "sub-delete",
          R::SubListSelected),
        c(Cmd::SubItemUp, 10138, "Ctrl+Up", "sub-up", R::SubListFocused),
        c(Cmd::SubItemDown, 10139, "Ctrl+Down", "sub-down",
          R::SubListFocused),
        c(Cmd::Call, 10140, "F5", "call", R::PhoneFocused),
        c(Cmd::UseAddress, 10141, "F6", "use-address", R::AddressFocused),
        c(Cmd::SavePhoto, 10142, "", "", R::CurrentHasPhoto),
        c(Cmd::SaveVoice, 10143, "", "", R::CurrentHasVoice),
        c(Cmd::ErasePhoto, 10144, "", "", R::CurrentHasPhoto),
        c(Cmd::EraseVoice, 10145, "", "", R::CurrentHasVoice),
        c(Cmd::PlayVoice, 10146, "F7", "voice-play", R::CurrentHasVoice),
        c(Cmd::Language, 10147, "", "", R::Always),
        c(Cmd::ManageLists, 10148, "Ctrl+L", "lists", R::NotSearchView),
        c(Cmd::EnvelopeFormats, 10149, "Ctrl+F", "envelope-formats", R::Always),
        c(Cmd::CountryList, 10150, "", "countries", R::Always),
        c(Cmd::PhoneSettings, 10151, "F9", "phone-settings", R::Always),
        c(Cmd::Preferences, 10152, "F2", "preferences", R::Always),
        c(Cmd::AlwaysOnTop, 10153, "F4", "topmost", R::Always, true),
        c(Cmd::StartupCheck, 10154, "", "", R::Always),
        c(Cmd::Help, 10155, "F1", "help", R::Always),
        c(Cmd::About, 10156, "", "", R::Always),
        c(Cmd::KeyAdd, 0, "", "", R::ShownContact),
        c(Cmd::KeyRename, 0, "", "", R::KeySelected),
        c(Cmd::KeyDelete, 0, "", "", R::KeySelected),
        c(Cmd::KeyCopy, 0, "", "", R::KeySelected),
    };
}

} // namespace

const QList<CommandDef>& all()
{
    // Built again when another language's texts are in use (a language chosen before the
    // window of the next start, or each language of a test in one process).
    static QList<CommandDef> table;
    // The value of text 50 at the last build, compared on each call to notice a change of
    // language.
    static QString builtFor;
    // Text 50 stands for the language here, so it has to differ between two languages for the
    // table to be rebuilt.
    const QString language = StringTable::text(50);
    // The table's emptiness is tested on its own because builtFor starts empty and says nothing
    // about whether a build has taken place.
    if (table.isEmpty() || builtFor != language) {
        // Replaces the whole list, so a pointer obtained from find before a change of language
        // must not be used after it.
        table = build();
        builtFor = language;
    }
    return table;
}

const CommandDef* find(int id)
{
    // Iterates by reference so that the address returned is that of the element in the static
    // list, not of a copy that ends with the loop.
    for (const auto& def : all())
        if (def.id == id)
            return &def;
    return nullptr;
}

QString statusPrompt(int id)
{
    // Takes the part before the first line break: "Opens a file\nOpen" gives "Opens a file". A
    // text without a line break is returned whole.
    return StringTable::text(id).section(QLatin1Char('\n'), 0, 0);
}

QString tooltip(int id)
{
    // Takes everything after the first line break, further breaks included: "Opens a file\nOpen"
    // gives "Open". Without a break the tooltip is empty and does not repeat the prompt.
    const QString text = StringTable::text(id);
    return text.contains(QLatin1Char('\n')) ? text.section(QLatin1Char('\n'), 1) : QString();
}

} // namespace CommandTable
