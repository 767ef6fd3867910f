#pragma once

#include <QtGlobal>

class CountryTable;
class QComboBox;

// The drop-down lists of the sub-item editors: each entry shows its icon and label and carries
// the value stored in the record as item data.
namespace SubItemCombos {

void fillPhoneTypes(QComboBox* combo);
void fillAddressTypes(QComboBox* combo);
void fillDateTypes(QComboBox* combo);
void fillNumberingRules(QComboBox* combo);
void fillCountryAtEnd(QComboBox* combo);
// Selects the entry carrying that value (the first one when none does).
void select(QComboBox* combo, int value);
int value(const QComboBox* combo);

// An empty entry with id 0, then every country by name with its id; selects the given id.
void fillCountries(QComboBox* combo, const CountryTable* countries, qint32 selectedId);
// The id of the selected country, 0 when nothing is selected.
qint32 countryId(const QComboBox* combo);

} // namespace SubItemCombos
