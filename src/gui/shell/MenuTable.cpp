/*
 * Describes the menus, the toolbar and the sub-item context menus as plain lists of ints. An entry
 * is a command id, the separator 0, the recent-files marker -1, or a submenu reference of -1000 or
 * less. The main table is flat: a submenu has a row of its own, and the parent row holds a
 * reference that submenuOf() and find() resolve. The table is built on the first call to menus()
 * and then stays in place, so the pointers find() returns keep pointing at the same rows.
 */
#include "shell/MenuTable.h"

namespace MenuTable {

namespace {

// A MenuId passed to submenu() needs its own row in this table, or find() returns null for it. An
// id of value 5 is written as -1005, and submenuOf gives back -1000 + 1005 = 5.
QList<Menu> build()
{
    constexpr int S = Separator;
    return {
        {MenuId::File, 10000, QString(),
         {Cmd::FileNew, Cmd::FileOpen, Cmd::FileSave, Cmd::FileSaveAs, S, submenu(MenuId::Import),
          submenu(MenuId::Export), S, submenu(MenuId::Print), Cmd::PrintSetup, S, RecentFiles, S, Cmd::Exit}},
        {MenuId::Edit, 10004, QString(),
         {Cmd::CopyContacts, Cmd::PasteContacts, S, Cmd::NewContact, Cmd::EditContact, Cmd::DeleteContacts, S,
          Cmd::Alarms, Cmd::Search, Cmd::SelectAll, S, submenu(MenuId::Mailing), Cmd::ManualEnvelope, Cmd::Telephone,
          Cmd::SendEmail}},
        {MenuId::Contact, 10006, QString(),
         {Cmd::NewSubItem, Cmd::EditSubItem, Cmd::DeleteSubItems, Cmd::SubItemUp, Cmd::SubItemDown, S, Cmd::Call,
          Cmd::UseAddress, S, submenu(MenuId::Copy), submenu(MenuId::Paste), S, Cmd::SavePhoto, Cmd::ErasePhoto, S,
          Cmd::PlayVoice, Cmd::SaveVoice, Cmd::EraseVoice}},
        {MenuId::Tools, 10009, QString(),
         {Cmd::ManageLists, Cmd::EnvelopeFormats, Cmd::CountryList, Cmd::PhoneSettings, S, Cmd::StartupCheck,
          Cmd::Language, Cmd::Preferences, S, Cmd::AlwaysOnTop}},
        {MenuId::Help, 10010, QString(), {Cmd::Help, S, Cmd::About}},
        {MenuId::Import, 10001, QString(),
         {Cmd::ImportVCard, Cmd::ImportText, S, Cmd::IncludeFile, Cmd::ImportVersion10}},
        {MenuId::Export, 10002, QString(), {Cmd::ExportVCard, Cmd::ExportLdif, Cmd::ExportText}},
        {MenuId::Print, 10003, QStringLiteral("print"), {Cmd::PrintCurrent, Cmd::PrintSelection, S, Cmd::PrintParameters}},
        {MenuId::Mailing, 10005, QString(), {Cmd::PostalMailing, Cmd::ElectronicMailing}},
        {MenuId::Copy, 10007, QString(), {Cmd::CopySubItems, Cmd::CopyPhoto, Cmd::CopyVoice}},
        {MenuId::Paste, 10008, QString(), {Cmd::PasteSubItems, Cmd::PastePhoto, Cmd::PasteVoice}},
        {MenuId::ContactPopup, 10011, QString(),
         {Cmd::NewContact, Cmd::EditContact, Cmd::DeleteContacts, S, Cmd::CopyContacts, Cmd::PasteContacts, S,
          Cmd::Alarms, Cmd::Search, Cmd::SelectAll, S, Cmd::PrintCurrent, Cmd::SendEmail, Cmd::PlayVoice}},
    };
}

} // namespace

const QList<Menu>& menus()
{
    static const QList<Menu> table = build();
    return table;
}

const Menu* find(MenuId id)
{
    // Loops by reference, so the returned address points into the static table and not at a copy.
    for (const auto& menu : menus())
        if (menu.id == id)
            return &menu;
    return nullptr;
}

QList<MenuId> menuBar()
{
    // Same ids and order as the first five rows of build(); a menu added to the bar has to be
    // entered in both places.
    return {MenuId::File, MenuId::Edit, MenuId::Contact, MenuId::Tools, MenuId::Help};
}

const QList<int>& toolBar()
{
    constexpr int S = Separator;
    static const QList<int> layout{Cmd::FileOpen,    Cmd::FileSave,        S,
                                   Cmd::PrintCurrent, Cmd::PrintSelection, S,
                                   Cmd::NewContact,  Cmd::EditContact,     Cmd::DeleteContacts, S,
                                   Cmd::NewSubItem,  Cmd::EditSubItem,     Cmd::DeleteSubItems, Cmd::SubItemUp,
                                   Cmd::SubItemDown, S,
                                   Cmd::Call,        Cmd::UseAddress,      Cmd::SendEmail,      S,
                                   Cmd::PlayVoice,   Cmd::Alarms,          S,
                                   Cmd::Search,      S,
                                   Cmd::ManageLists, Cmd::EnvelopeFormats, Cmd::CountryList,    S,
                                   Cmd::PhoneSettings, S,
                                   Cmd::AlwaysOnTop};
    return layout;
}

QList<int> subListMenu(SubList list)
{
    constexpr int S = Separator;
    QList<int> items{Cmd::NewSubItem, Cmd::EditSubItem, Cmd::DeleteSubItems, S, Cmd::SubItemUp, Cmd::SubItemDown, S,
                     Cmd::CopySubItems, Cmd::PasteSubItems};
    // The base has nine entries, so phones and addresses end with eleven: a separator and their
    // one extra command. The other values of SubList get the base as it is.
    if (list == SubList::Phones)
        items << S << Cmd::Call;
    else if (list == SubList::Addresses)
        items << S << Cmd::UseAddress;
    return items;
}

} // namespace MenuTable
