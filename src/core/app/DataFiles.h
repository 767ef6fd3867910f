#pragma once

#include <QString>

class SettingsStore;

// Where the program finds the files its settings may point elsewhere.
namespace DataFiles {

// The names file (country names, picture names): setting "LanguageFile" of "Settings", or the
// data folder followed by text 51 ("ZorvikFrench.zkl") when that setting is empty.
QString namesFile(const SettingsStore& settings);

// The country file: setting "CountryListFile" of "Settings", or "Pays.zkp" of the data folder.
QString countryFile(const SettingsStore& settings);

// The country names that files before version 528 stored: "OldCountries.zkl" of the data folder.
QString oldCountriesFile();

} // namespace DataFiles
