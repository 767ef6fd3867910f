#include "editing/SubItemCombos.h"

#include "data/Collation.h"
#include "common/ZorvikIcons.h"
#include "telephony/CountryTable.h"

#include <QComboBox>
#include <algorithm>

namespace SubItemCombos {

namespace {

void fill(QComboBox* combo, const QList<QIcon>& icons, std::initializer_list<const char16_t*> labels)
{
    combo->clear();
    int value = 0;
    for (const char16_t* label : labels) {
        combo->addItem(value < icons.size() ? icons[value] : QIcon(), QString::fromUtf16(label), value);
        ++value;
    }
}

} // namespace

void fillPhoneTypes(QComboBox* combo)
{
    fill(combo, ZorvikIcons::phoneTypeImages(),
         {u"Numéro de téléphone générique", u"Domicile, maison secondaire", u"Lieu de travail",
          u"Téléphone cellulaire portable", u"Récepteur de radio-messagerie", u"F.A.X.", u"Répondeur automatique",
          u"Serveur, réseau", u"Contact Internet (ICQ...)"});
}

void fillAddressTypes(QComboBox* combo)
{
    fill(combo, ZorvikIcons::addressTypeImages(),
         {u"Adresse postale générique", u"Domicile, maison secondaire", u"Lieu de travail", u"E-mail", u"Page Web"});
}

void fillDateTypes(QComboBox* combo)
{
    fill(combo, ZorvikIcons::dateTypeImages(),
         {u"Date de naissance", u"Fête", u"Autre date marquante", u"Autre fête"});
}

void fillNumberingRules(QComboBox* combo)
{
    fill(combo, ZorvikIcons::numberingRuleImages(),
         {u"Normale", u"Ne pas utiliser zone et pays", u"Appels locaux par l'interurbain"});
}

void fillCountryAtEnd(QComboBox* combo)
{
    fill(combo, ZorvikIcons::countryAtEndImages(), {u"Non", u"Oui, Normal", u"Oui, Majuscules"});
}

void select(QComboBox* combo, int value)
{
    const int index = combo->findData(value);
    combo->setCurrentIndex(index >= 0 ? index : 0);
}

int value(const QComboBox* combo)
{
    return combo->currentIndex() >= 0 ? combo->currentData().toInt() : 0;
}

void fillCountries(QComboBox* combo, const CountryTable* countries, qint32 selectedId)
{
    combo->clear();
    combo->addItem(QString(), 0);
    if (countries) {
        QList<const CCountry*> sorted;
        for (const CCountry& country : countries->countries)
            sorted.append(&country);
        std::stable_sort(sorted.begin(), sorted.end(), [](const CCountry* a, const CCountry* b) {
            return Collation::compare(a->Name, b->Name) < 0;
        });
        for (const CCountry* country : std::as_const(sorted))
            combo->addItem(country->Name, country->ID);
    }
    const int index = combo->findData(selectedId);
    combo->setCurrentIndex(index >= 0 ? index : 0);
}

qint32 countryId(const QComboBox* combo)
{
    return combo->currentIndex() >= 0 ? combo->currentData().toInt() : 0;
}

} // namespace SubItemCombos
