/*
 * Fills the combos so that each entry carries its stored value as item data, which select(),
 * value() and countryId() then use instead of the row. For the fixed lists the value is the
 * label's position, so the order of the numbers in each fill call is part of the stored format.
 * Countries carry their own ids because they are sorted by name.
 */
#include "editing/SubItemCombos.h"

#include "app/StringTable.h"
#include "common/ZorvikIcons.h"
#include "data/Collation.h"
#include "telephony/CountryTable.h"

#include <QComboBox>
#include <algorithm>

namespace SubItemCombos {

namespace {

// labels: string table texts, one per value from 0.
void fill(QComboBox* combo, const QList<QIcon>& icons, std::initializer_list<int> labels)
{
    combo->clear();
    int value = 0;
    for (int label : labels) {
        // The ninth phone label, 10308, gets value 8. A value beyond the icon list still gets its
        // entry, with an empty icon.
        combo->addItem(value < icons.size() ? icons[value] : QIcon(), StringTable::text(label), value);
        ++value;
    }
}

} // namespace

void fillPhoneTypes(QComboBox* combo)
{
    fill(combo, ZorvikIcons::phoneTypeImages(), {10300, 10301, 10302, 10303, 10304, 10305, 10306, 10307, 10308});
}

void fillAddressTypes(QComboBox* combo)
{
    fill(combo, ZorvikIcons::addressTypeImages(), {10309, 10301, 10302, 10310, 10311});
}

void fillDateTypes(QComboBox* combo)
{
    fill(combo, ZorvikIcons::dateTypeImages(), {10312, 10313, 10314, 10315});
}

void fillNumberingRules(QComboBox* combo)
{
    fill(combo, ZorvikIcons::numberingRuleImages(), {10316, 10317, 10318});
}

void fillCountryAtEnd(QComboBox* combo)
{
    fill(combo, ZorvikIcons::countryAtEndImages(), {10319, 10320, 10321});
}

void select(QComboBox* combo, int value)
{
    const int index = combo->findData(value);
    // Falls back to the first entry for an unknown value, so OK would then store that entry's
    // value.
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
        // Pointers are sorted, so the shared table keeps its own order. The stable sort leaves
        // names that compare equal in table order.
        QList<const CCountry*> sorted;
        for (const CCountry& country : countries->countries)
            sorted.append(&country);
        std::stable_sort(sorted.begin(), sorted.end(), [](const CCountry* a, const CCountry* b) {
            return Collation::compare(a->Name, b->Name) < 0;
        });
        for (const CCountry* country : std::as_const(sorted))
            combo->addItem(country->Name, country->ID);
    }
    // An id that is not in the table, or a null table, selects the empty entry with id 0.
    const int index = combo->findData(selectedId);
    combo->setCurrentIndex(index >= 0 ? index : 0);
}

qint32 countryId(const QComboBox* combo)
{
    return combo->currentIndex() >= 0 ? combo->currentData().toInt() : 0;
}

} // namespace SubItemCombos
