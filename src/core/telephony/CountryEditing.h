#pragma once

#include "telephony/CCountry.h"

class CountryTable;
class DocumentPrompts;
class SettingsStore;

// The rules of the country list and country editor: which edits are accepted, where an edited
// country goes, and how the table returns to its file.
namespace CountryEditing {

constexpr int MaxCountries = 1000;

// Whether the ID box of the editor may be changed: for a new country and for one of the user's
// own (9000 and above); the countries supplied with the program keep theirs.
bool idEditable(bool adding, qint32 originalId);

// The OK checks of the editor, in their order: 0 when the country is accepted, else the number
// of the message to show (1053 no name, 1150 ID out of the user range, 1151 ID taken).
// `ownIndex` is the edited country's place in the table (-1 when adding), so that keeping its
// own ID is accepted.
int check(const CountryTable& table, const CCountry& edited, bool adding, qint32 originalId, int ownIndex);

// The ID as the editor's box reads it: unsigned, non-numeric text reads as 0.
qint32 idFromText(const QString& text);

// Replaces the country at `index` by `edited`, moved before the first remaining country whose
// name sorts after the new name (case ignored, by the locale), or to the end. Returns its new
// index.
int replaceInOrder(CountryTable& table, int index, const CCountry& edited);

// Writes the table to its current file; with no current file, asks for one first (filter text
// 1060, "Pays.zkp", ".zkp" added when the name has none) and remembers it in "CountryListFile".
// A failed write shows message 1061, empties the current name and clears "CountryListFile".
// Returns true when the file was written.
bool saveCountryFile(const CountryTable& table, QString& currentFile, SettingsStore& settings,
                     DocumentPrompts& prompts);

} // namespace CountryEditing
