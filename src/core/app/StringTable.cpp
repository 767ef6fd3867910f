/*
 * Serves the program's texts by number from two layers: a replaceable set of overrides, looked at
 * first, and a built-in French table, searched by halving. A number found in neither gives a null
 * string, and contains() relies on exactly that. The override set is the only state that changes;
 * it starts empty, so the French texts apply until setOverrides() is called. Texts are handed out
 * as QString values, so a caller that keeps one does not see later overrides and has to ask again.
 */
#include "app/StringTable.h"

#include <QHash>
#include <algorithm>
#include <iterator>

namespace {

// Made of a plain number and a pointer to a literal so that the whole table can be constexpr: it
// needs no construction at start-up and can be read even from another file's static initialiser. A
// QString member would lose that, which is why the conversion waits until text() is called.
struct Entry
{
    // The search key. Numbers must rise from entry to entry, because the lookup halves the table
    // instead of walking it; an entry out of order may not be found, and of two entries with the
    // same number only the first would be returned. Gaps are fine: 1036 is followed by 1038, and
    // 1037 simply has no text.
    int id;
    // Zero-terminated UTF-16, returned as it stands. Placeholders such as the "%d" of 1118, the
    // '|' between file filters, the '&' in menu texts and the line break inside command
    // descriptions are all part of the text and are not interpreted here. A replacement text
    // should keep the same marks in the same order, since whoever uses the text receives them
    // unchanged.
    const char16_t* text;
};

// The built-in French texts, by the numbers the program refers to them with. Keep the numbers sorted.
constexpr Entry kTexts[] = {
    {51, u"ZorvikFrench.zkl"},
    {52, u"french"},
    {53, u"/"},
    {54, u"0"},
    {101, u"&A propos de Zorvik..."},
    {240, u"Affiche le numéro de version et les informations sur Zorvik\nA propos"},
    {500, u"Vérifier alarmes"},
    {501, u"Fichier de Zorvik"},
    {990, u"Téléphones"},
    {991, u"Adresses"},
    {992, u"Alarmes"},
    {993, u"Dossier"},
    {994, u"Listes"},
    {995, u"Sécurité"},
    {1000, u"<Tous les abonnés>"},
    {1001, u"Création d'une nouvelle liste d'abonnés"},
    {1002, u"Vous ne pouvez plus entrer de liste\ncar le nombre limite est atteint"},
    {1003, u"Entrée d'un nouvel abonné"},
    {1017, u"Liste d'impression"},
    {1018, u"Nom et prénom"},
    {1019, u"Le nom de la liste ne doit pas être nul."},
    {1020, u"Supprimer la liste sélectionnée?"},
    {1021, u"Fichier d'abonnés (*.zka)|*.zka|Tous les fichiers (*.*)|*.*|"},
    {1022, u"Erreur lors de la sauvegarde du fichier d'abonnés.\nLe fichier n'a pas été sauvegardé sur disque."},
    {1023, u"Zorvik - %s%s"},
    {1024, u"Sans-Nom.zka"},
    {1025, u"Vous ne pouvez plus entrer d'abonné.\nLa limite maximale du nombre d'abonnés est atteinte."},
    {1026, u"Le nom de l'abonné doit être renseigné."},
    {1027, u"Le fichier en cours n'est pas sauvé.\nDésirez-vous l'enregistrer sur disque?"},
    {1028, u"Erreur au chargement du fichier d'abonnés!!"},
    {1029, u"Le fichier choisi n'est pas au bon format."},
    {1030, u"Erreur Allocation mémoire au chargement fichier.\nLe fichier chargé ne contient pas toutes les données.\nNe le sauvez pas si vous désirez conserver vos données\ndans le fichier sur disque."},
    {1031, u"Voulez-vous supprimer tous les abonnés sélectionnés?"},
    {1032, u"Toutes les images|*.bmp;*.dib;*.rle;*.pcx;*.gif;*.jpeg;*.jpg;*.tif;*.tga;*.pcd;*.psd;*.pct;*.mac;*.eps;*.png|Tous les fichiers (*.*)|*.*|"},
    {1033, u"Erreur lors du chargement de l'image!!"},
    {1034, u"Sons Waves (*.wav)|*.wav|Tous les fichiers (*.*)|*.*|"},
    {1035, u"Erreur au chargement du fichier de voix!!"},
    {1036, u"Effacer la photo de l'abonné?"},
    {1038, u"Mme"},
    {1039, u"Mlle"},
    {1040, u"M."},
    {1042, u"L'intitulé de la clé ne doit pas être nul."},
    {1043, u"Le nombre de clés ou mots de passe\npour un abonné ne peut dépasser 1000."},
    {1044, u"Supprimer la clé ou mot de passe sélectionné?"},
    {1046, u"Vous ne pouvez plus entrer de numéro pour cet abonné."},
    {1047, u"Supprimer les numéros sélectionnés?"},
    {1049, u"Vous ne pouvez plus entrer d'adresse pour cet abonné."},
    {1050, u"Supprimer les adresses sélectionnées?"},
    {1051, u"La photo de %s %s\nne peut être inclue dans sa carte de visite.\nLe format demandé est peut-être\nincompatible avec le type de l'image."},
    {1052, u"Une erreur s'est produite. Le dossier ne peut être édité."},
    {1053, u"Vous devez renseigner le nom du pays."},
    {1055, u"L'appel a échoué suite à une erreur de communication."},
    {1056, u"Préférences de Zorvik"},
    {1057, u"Executables (*.exe)|*.exe|Tous les fichiers (*.*)|*.*|"},
    {1058, u"Erreur au chargement de la liste des pays.\n    Vous pouvez indiquer un fichier existant\navec l'option 'Préférences' du menu 'Outils'."},
    {1059, u"Mauvais format de fichier de pays."},
    {1060, u"Fichiers de pays de Zorvik (*.zkp)|*.zkp|Tous les fichiers (*.*)|*.*|"},
    {1061, u"Erreur à la sauvegarde du fichier de pays."},
    {1062, u"Vous avez atteint le nombre maximum de pays."},
    {1063, u"Ajout d'un nouveau pays"},
    {1064, u"Supprimer le pays sélectionné?"},
    {1065, u"Raccrocher"},
    {1066, u"Annuler"},
    {1067, u"Aucun Timer n'est diponible pour le raccrochage\nou pour l'appel avec la carte son."},
    {1068, u"Fichiers d'enveloppes de Zorvik (*.zke)|*.zke|Tous les fichiers (*.*)|*.*|"},
    {1073, u"Création d'un format d'enveloppe"},
    {1079, u"Zorvik: Enveloppes"},
    {1080, u"Une erreur est survenue.\nUne nouvelle voix ne peut être enregistrée."},
    {1082, u"Une voix existe déjà. La remplacer?"},
    {1083, u"Une image existe déjà. La remplacer?"},
    {1084, u"Erreur lors de la création des fichiers de cartes de visite."},
    {1085, u"Attention: les listes du fichier importé ne sont pas ajoutées\nau fichier en cours. Les listes des abonnés ne sont pas\nprises en compte. Les abonnés seront ajoutés à la liste en cours."},
    {1086, u"Attention: les informations contenues dans les fichiers de Zorvik 1.0\nétant très différentes de la version actuelle, il convient de vérifier\nles données importées et de les corriger.\nLes abonnés seront ajoutés au fichier en cours."},
    {1087, u"Cartes de visite (*.vcf)|*.vcf|Tous les fichiers (*.*)|*.*|"},
    {1088, u"Clé publique PGP"},
    {1089, u"Fichiers LDIF (*.ldif)|*.ldif|Tous les fichiers (*.*)|*.*|"},
    {1090, u"Erreur à la sauvegarde du fichier LDIF."},
    {1091, u"&Première ligne d'adresse:"},
    {1094, u"Abonné de Zorvik"},
    {1095, u"Les jours <avant> et <après> ne peuvent se chevaucher.\nDiminuez les valeurs de l'un ou des deux champs."},
    {1096, u"Profession: "},
    {1097, u"Entreprise: "},
    {1098, u"Service: "},
    {1099, u"Numéros de téléphone:"},
    {1100, u"Adresses:"},
    {1101, u"Dossier:"},
    {1102, u"(%s, %d.%d pts%s)"},
    {1103, u", Gras"},
    {1107, u"Une erreur s'est produite.\nIl est impossible d'éditer la voix actuelle."},
    {1108, u"Une autre liste porte déjà ce nom.\nEssayez-en un autre."},
    {1109, u"Vous ne pouvez entrer de configuration.\nLa limite maximale est atteinte."},
    {1110, u"La configuration à enregistrer doit porter un nom."},
    {1111, u"La configuration à supprimer n'existe pas."},
    {1112, u"Aucune adresse e-mail n'a été trouvée.\nLe message ne peut être envoyé."},
    {1113, u"La ligne obtenue est trop longue pour envoyer le message.\nSi vous continuez, la fin de la ligne sera placée dans le presse-papiers.\nPour ajouter les dernières adresses, placez-vous à la fin\nde la liste de noms entrés dans le logiciel de mail, et 'collez' le texte."},
    {1114, u"&Zone:"},
    {1116, u"ICQ"},
    {1117, u" Abonnés: 0000 "},
    {1118, u" Abonnés: %d "},
    {1120, u"%s existe déjà\nVoulez-vous le remplacer ?"},
    {1121, u"Erreur à la sauvegarde du fichier sur disque."},
    {1132, u"La date entrée ne doit pas être nulle."},
    {1138, u"Fichiers textes (*.txt)|*.txt|Fichiers CSV (*.csv)|*.csv|Tous les fichiers (*.*)|*.*|"},
    {1139, u"Erreur à l'exportation du fichier texte"},
    {1140, u"Erreur à l'importation du fichier texte"},
    {1141, u"Vous devez définir un champ pour le nom de l'abonné\npour importer un fichier texte"},
    {1142, u"Importation au format texte"},
    {1143, u"Annotation"},
    {1144, u"Profession"},
    {1145, u"Entreprise"},
    {1146, u"Service"},
    {1147, u"Vous devez spécifier des destinataires pour les messages."},
    {1148, u"Civilité"},
    {1149, u"Erreur à l'initialisation des librairies OLE"},
    {1150, u"l'ID du pays (numéro unique arbitraire identifiant le pays\ndans les fichiers) doit être compris entre 9000 et 9999."},
    {1151, u"Un pays existe déjà avec le même ID."},
    {1152, u"#%d: Pays inconnu"},
    {1154, u"Le fichier OldCountries.zkl doit être dans le répertoire\nde l'application pour pouvoir charger ce fichier d'une\nancienne version de Zorvik."},
    {1155, u"Le nombre maximal d'adresses a été atteint.\nVoulez-vous déselectionner les abonnés\ndont les adresses sont dans le message actuel?"},
    {1156, u"Mme;Mlle;M.;Mmes;Mlles;Mm;M. & Mme;Dr;Me;Sté;"},
    {1157, u"À: "},
    {1160, u"Erreur d'allocation mémoire MAPI.\nImpossible d'envoyer les messages."},
    {1161, u"Erreur: librairie MAPI non trouvée ou inutilisable."},
    {1162, u"Erreur lors de l'envoi du message.\nL'opération est interrompue."},
    {1163, u"%d messages ont été envoyés."},
    {1164, u"Annuler"},
    {1165, u"Pause"},
    {1166, u"Pour reprendre l'envoi des messages, clickez sur OK\nPour annuler l'envoi des messages, cliquez sur Annuler"},
    {1167, u"Messages envoyés: %d sur %d"},
    {20050, u"Ordre &croissant"},
    {20051, u"Ordre &décroissant"},
    {20052, u"&Personnalisation"},
    {20053, u"&Format de l'entête"},
    {32783, u"Imprime une enveloppe ou envoie un message avec l'adresse sélectionnée\nUtiliser l'adresse"},
    {32787, u"Appelle le numéro de téléphone sélectionné\nAppeler"},
    {32798, u"Supprime les abonnés sélectionnés\nSupprimer les abonnés"},
    {32799, u"Modifie la fiche de l'abonné courant\nCorrection de l'abonné"},
    {32800, u"Recherche des abonnés selon des critères\nChercher"},
    {32801, u"Crée la fiche d'un nouvel abonné\nNouvel abonné"},
    {32802, u"Crée, renomme et supprime les listes d'abonnés\nGestion des listes"},
    {32803, u"Fait entendre la voix de l'abonné courant\nEcouter la voix"},
    {32807, u"Affiche et modifie la liste des pays et de leurs règles de numérotation\nListe des pays"},
    {32811, u"Imprime une enveloppe à une adresse saisie\nEnveloppe manuelle"},
    {32812, u"Compose un numéro de téléphone saisi\nTéléphoner"},
    {32813, u"Modifie les préférences de Zorvik\nPréférences"},
    {32820, u"Affiche les abonnés présentant une alarme ou un anniversaire\nAlarmes"},
    {32834, u"Copie les abonnés sélectionnés dans le presse-papiers\nCopier les abonnés"},
    {32836, u"Colle les abonnés du presse-papiers dans le fichier en cours\nColler les abonnés"},
    {32837, u"Copie les adresses, numéros ou alarmes sélectionnés\nCopier"},
    {32838, u"Copie la photo de l'abonné courant\nCopier la photo"},
    {32839, u"Copie la voix de l'abonné courant\nCopier la voix"},
    {32840, u"Colle les adresses, numéros ou alarmes du presse-papiers\nColler"},
    {32841, u"Colle l'image du presse-papiers comme photo de l'abonné courant\nColler la photo"},
    {32842, u"Colle le son du presse-papiers comme voix de l'abonné courant\nColler la voix"},
    {32843, u"Efface la photo de l'abonné courant\nEffacer la photo"},
    {32844, u"Efface la voix de l'abonné courant\nEffacer la voix"},
    {32846, u"Exporte les abonnés sélectionnés en cartes de visite (vCard)\nExporter en cartes de visite"},
    {32847, u"Importe des cartes de visite (vCard)\nImporter des cartes de visite"},
    {32848, u"Ajoute les abonnés d'un fichier de Zorvik 1.0\nImporter un fichier Zorvik 1.0"},
    {32849, u"Ajoute les abonnés d'un autre fichier d'abonnés\nInclure un fichier"},
    {32850, u"Exporte les abonnés sélectionnés au format LDIF\nExporter en LDIF"},
    {32852, u"Imprime la liste des abonnés sélectionnés\nImprimer la sélection"},
    {32853, u"Imprime la fiche de l'abonné courant\nImprimer l'abonné courant"},
    {32856, u"Envoie un e-mail aux abonnés sélectionnés\nEnvoyer un e-mail"},
    {32857, u"Enregistre la photo de l'abonné courant dans un fichier\nSauvegarder la photo"},
    {32859, u"Enregistre la voix de l'abonné courant dans un fichier\nSauvegarder la voix"},
    {32862, u"Choisit les rubriques imprimées sur la fiche d'un abonné\nParamètres d'impression"},
    {32863, u"Exporte les abonnés sélectionnés dans un fichier texte\nExporter en texte"},
    {32864, u"Importe des abonnés d'un fichier texte\nImporter un fichier texte"},
    {32866, u"Sélectionne toutes les lignes de la liste ou tout le texte du champ\nSélectionner tout"},
    {32867, u"Choisit les fichiers dont les alarmes sont vérifiées au démarrage\nVérification au démarrage"},
    {32868, u"Imprime des enveloppes pour plusieurs abonnés\nPublipostage postal"},
    {32893, u"Garde la fenêtre de Zorvik au-dessus des autres fenêtres\nToujours visible"},
    {32896, u"Choisit la langue de Zorvik\nLangue"},
    {32898, u"Envoie un message électronique à plusieurs abonnés\nPublipostage électronique"},
    {40005, u"Modifie l'adresse, le numéro ou l'alarme sélectionné\nEditer"},
    {40016, u"Supprime les adresses, numéros ou alarmes sélectionnés\nSupprimer"},
    {40017, u"Monte l'élément sélectionné d'une place\nMonter"},
    {40018, u"Descend l'élément sélectionné d'une place\nDescendre"},
    {40097, u"Ajoute une adresse, un numéro ou une alarme à l'abonné courant\nNouvel élément"},
    {40222, u"Crée et modifie les formats d'enveloppes\nFormats d'enveloppes"},
    {40234, u"Règle le lieu d'appel et la numérotation\nParamètres téléphoniques"},
    {57344, u"Zorvik"},
    {57600, u"Crée un nouveau fichier d'abonnés\nNouveau"},
    {57601, u"Ouvre un fichier d'abonnés existant\nOuvrir"},
    {57603, u"Enregistre le fichier d'abonnés en cours\nEnregistrer"},
    {57604, u"Enregistre le fichier d'abonnés sous un nouveau nom\nEnregistrer sous"},
    {57606, u"Choisit l'imprimante et ses options\nConfiguration de l'impression"},
    {57616, u"Ouvre ce fichier d'abonnés"},
    {57617, u"Ouvre ce fichier d'abonnés"},
    {57618, u"Ouvre ce fichier d'abonnés"},
    {57619, u"Ouvre ce fichier d'abonnés"},
    {57620, u"Ouvre ce fichier d'abonnés"},
    {57621, u"Ouvre ce fichier d'abonnés"},
    {57622, u"Ouvre ce fichier d'abonnés"},
    {57623, u"Ouvre ce fichier d'abonnés"},
    {57624, u"Ouvre ce fichier d'abonnés"},
    {57665, u"Quitte Zorvik en proposant d'enregistrer le fichier en cours\nQuitter"},
    {57670, u"Affiche l'aide de Zorvik\nAide"},
};

// The one override table, shared by text(), which reads it, and setOverrides(), which replaces it.
// Being a local static, it is built on first use, so a lookup works however early it comes. Only
// that construction is guarded by the language: nothing here locks, so overrides must be set while
// no other thread is looking up texts.
QHash<int, QString>& overrides()
{
    static QHash<int, QString> table;
    return table;
}

} // namespace

// Gives the override for the number if there is one, else the built-in text, else a null string.
// There is no error for an unknown number, so a caller that needs to tell it apart must test
// isNull() or call contains() first.
QString StringTable::text(int id)
{
    const auto& over = overrides();
    // Without overrides the hash is not searched at all, and the lookup goes straight to the
    // built-in table.
    if (!over.isEmpty()) {
        // An iterator tells "no override" from "an override that is empty", which value() would
        // not: an empty override is returned as it is and does not fall back to the French text.
        // The reference is const and constFind() is used, so reading never makes the hash detach
        // from a copy it shares.
        const auto it = over.constFind(id);
        // The override wins without a look at the built-in table, so overrides may also carry
        // numbers that have no French text.
        if (it != over.constEnd())
            return *it;
    }
    // Finds the first entry whose number is not below the one asked for. For 53, entries 51 and 52
    // compare as smaller and 53 does not, so the search ends on 53. The comparison takes an entry
    // on the left and a bare number on the right, the only order lower_bound uses, so no dummy
    // Entry has to be built for the search.
    const auto* it = std::lower_bound(std::begin(kTexts), std::end(kTexts), id,
                                      [](const Entry& e, int key) { return e.id < key; });
    // lower_bound gives a position even for a number that is not there, so the entry has to be
    // checked. Asking for 1037 lands on 1038, and asking for 7 lands on 51; both are refused by
    // the comparison. A number above the last entry, such as 60000, gives the end of the table,
    // which must be tested first because it cannot be dereferenced.
    if (it == std::end(kTexts) || it->id != id)
        return {};
    // Builds a new QString on each call by reading up to the terminating zero. The caller owns the
    // result, and changing it leaves the table untouched.
    return QString::fromUtf16(it->text);
}

// Answers for both layers, since it goes through text(). It tests for null and not for empty, so
// an override with an empty but non-null text still counts as present, while a null QString stored
// as an override hides a French text and makes the number count as missing.
bool StringTable::contains(int id)
{
    return !text(id).isNull();
}

// Replaces the whole set and merges nothing: after one call with only 53 and another with only 52,
// number 53 is back to its built-in "/". An empty hash therefore restores all the French texts.
// Some texts are also defaults for other code: 51 names the default names file, 53 and 54 give the
// default date separator and order. DateText::fromSettings() copies the last two when it runs, so
// overrides for them must be in place before that call.
void StringTable::setOverrides(const QHash<int, QString>& texts)
{
    // The assignment shares the data with the caller's hash until one of them changes; later edits
    // to that hash do not reach this table.
    overrides() = texts;
}
