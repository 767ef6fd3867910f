#include "common/CommandTable.h"

#include "app/StringTable.h"

namespace CommandTable {

namespace {

QList<CommandDef> build()
{
    using R = CommandRule;
    auto c = [](int id, const char16_t* text, const char* key, const char* icon, R rule, bool check = false) {
        return CommandDef{id, QString::fromUtf16(text), QString::fromLatin1(key), QString::fromLatin1(icon), rule, check};
    };
    return {
        c(Cmd::FileOpen, u"&Ouvrir...\tCtrl+O", "Ctrl+O", "open", R::Always),
        c(Cmd::FileSave, u"&Enregistrer\tCtrl+S", "Ctrl+S", "save", R::Always),
        c(Cmd::FileSaveAs, u"Enregistrer &sous...", "", "", R::Always),
        c(Cmd::FileNew, u"&Nouveau", "", "new", R::Always),
        c(Cmd::ExportVCard, u"&Cartes de Visite...", "", "", R::RowSelected),
        c(Cmd::ExportLdif, u"Fichier &LDIF...", "", "", R::RowSelected),
        c(Cmd::ExportText, u"Fichier &Texte...", "", "", R::RowSelected),
        c(Cmd::ImportVCard, u"&Cartes de Visite...", "", "", R::Always),
        c(Cmd::ImportVersion10, u"&Fichier Zorvik 1.0...", "", "", R::Always),
        c(Cmd::IncludeFile, u"&Inclure fichier Zorvik 2.x...", "", "", R::Always),
        c(Cmd::ImportText, u"Fichier &Texte...", "", "", R::Always),
        c(Cmd::PrintCurrent, u"&Abonné courant...", "", "print-current", R::Current),
        c(Cmd::PrintSelection, u"&Sélection d'abonnés...", "", "print-selection", R::HasContacts),
        c(Cmd::PrintParameters, u"&Paramètres d'impression de l'abonné courant...", "", "", R::Always),
        c(Cmd::PrintSetup, u"&Configuration de l'impression...", "", "", R::Always),
        c(Cmd::Exit, u"&Quitter", "", "", R::Always),
        c(Cmd::CopyContacts, u"Co&pier les abonnés", "", "", R::CurrentAndRowSelected),
        c(Cmd::PasteContacts, u"Co&ller les abonnés", "", "", R::ContactsOnClipboard),
        c(Cmd::NewContact, u"&Nouvel abonné...\tCtrl+N", "Ctrl+N", "contact-new", R::NotAlarmView),
        c(Cmd::EditContact, u"&Correction de l'abonné...\tCtrl+R", "Ctrl+R", "contact-edit", R::Current),
        c(Cmd::DeleteContacts, u"&Supprimer les abonnés...\tCtrl+Suppr", "Ctrl+Del", "contact-delete", R::RowSelected),
        c(Cmd::Alarms, u"&Alarmes\tF8", "F8", "alarms", R::NotSearchView, true),
        c(Cmd::Search, u"C&hercher...\tF3", "F3", "search", R::Always, true),
        c(Cmd::SelectAll, u"Sélectionner to&ut\tCtrl+A", "Ctrl+A", "", R::Always),
        c(Cmd::PostalMailing, u"&Postal...", "", "", R::HasContacts),
        c(Cmd::ElectronicMailing, u"&Electronique...", "", "", R::Always),
        c(Cmd::ManualEnvelope, u"&Imprimer enveloppe manuelle...\tCtrl+I", "Ctrl+I", "", R::Always),
        c(Cmd::Telephone, u"&Téléphoner...\tCtrl+T", "Ctrl+T", "", R::Always),
        c(Cmd::SendEmail, u"&Envoyer un e-mail aux abonnés\tCtrl+M", "Ctrl+M", "email", R::RowSelected),
        c(Cmd::CopySubItems, u"&Adresses, numéros, alarmes", "", "", R::SubListSelected),
        c(Cmd::CopyPhoto, u"&Photo", "", "", R::CurrentHasPhoto),
        c(Cmd::CopyVoice, u"&Voix", "", "", R::CurrentHasVoice),
        c(Cmd::PasteSubItems, u"&Adresses, numéros, alarmes", "", "", R::SubItemsOnClipboard),
        c(Cmd::PastePhoto, u"&Photo", "", "", R::ImageOnClipboard),
        c(Cmd::PasteVoice, u"&Voix", "", "", R::WaveOnClipboard),
        c(Cmd::NewSubItem, u"&Nouvelle adresse, numéro, alarme...\tInser", "Ins", "sub-new", R::SubListCurrent),
        c(Cmd::EditSubItem, u"&Editer adresse, numéro, alarme...\tCtrl+E", "Ctrl+E", "sub-edit", R::SubListFocused),
        c(Cmd::DeleteSubItems, u"&Supprimer adresses, numéros, alarmes...\tCtrl+D", "Ctrl+D", "sub-delete",
          R::SubListSelected),
        c(Cmd::SubItemUp, u"&Monter adresse, numéro, etc.\tCtrl+F. Haut", "Ctrl+Up", "sub-up", R::SubListFocused),
        c(Cmd::SubItemDown, u"&Descendre adresse, numéro, etc.\tCtrl+F. Bas", "Ctrl+Down", "sub-down",
          R::SubListFocused),
        c(Cmd::Call, u"&Appeler\tF5", "F5", "call", R::PhoneFocused),
        c(Cmd::UseAddress, u"&Utiliser l'adresse...\tF6", "F6", "use-address", R::AddressFocused),
        c(Cmd::SavePhoto, u"Sauvegarder la ph&oto...", "", "", R::CurrentHasPhoto),
        c(Cmd::SaveVoice, u"Sauve&garder la voix...", "", "", R::CurrentHasVoice),
        c(Cmd::ErasePhoto, u"Effacer la p&hoto...", "", "", R::CurrentHasPhoto),
        c(Cmd::EraseVoice, u"Effacer la &voix...", "", "", R::CurrentHasVoice),
        c(Cmd::PlayVoice, u"Ecouter la voi&x\tF7", "F7", "voice-play", R::CurrentHasVoice),
        c(Cmd::Language, u"&Langue...", "", "", R::Always),
        c(Cmd::ManageLists, u"&Gestion des listes...\tCtrl+L", "Ctrl+L", "lists", R::NotSearchView),
        c(Cmd::EnvelopeFormats, u"&Formats d'enveloppes...\tCtrl+F", "Ctrl+F", "envelope-formats", R::Always),
        c(Cmd::CountryList, u"&Liste des pays...", "", "countries", R::Always),
        c(Cmd::PhoneSettings, u"P&aramètres téléphoniques...\tF9", "F9", "phone-settings", R::Always),
        c(Cmd::Preferences, u"&Préférences...\tF2", "F2", "preferences", R::Always),
        c(Cmd::AlwaysOnTop, u"&Toujours visible\tF4", "F4", "topmost", R::Always, true),
        c(Cmd::StartupCheck, u"&Vérification des alarmes au démarrage...", "", "", R::Always),
        c(Cmd::Help, u"A&ide de Zorvik...\tF1", "F1", "help", R::Always),
        c(Cmd::About, u"&A propos de Zorvik...", "", "", R::Always),
        c(Cmd::KeyAdd, u"", "", "", R::ShownContact),
        c(Cmd::KeyRename, u"", "", "", R::KeySelected),
        c(Cmd::KeyDelete, u"", "", "", R::KeySelected),
        c(Cmd::KeyCopy, u"", "", "", R::KeySelected),
    };
}

} // namespace

const QList<CommandDef>& all()
{
    static const QList<CommandDef> table = build();
    return table;
}

const CommandDef* find(int id)
{
    for (const auto& def : all())
        if (def.id == id)
            return &def;
    return nullptr;
}

QString statusPrompt(int id)
{
    return StringTable::text(id).section(QLatin1Char('\n'), 0, 0);
}

QString tooltip(int id)
{
    const QString text = StringTable::text(id);
    return text.contains(QLatin1Char('\n')) ? text.section(QLatin1Char('\n'), 1) : QString();
}

} // namespace CommandTable
