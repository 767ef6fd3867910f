#pragma once

#include <QStringList>

class CountryTable;
class SettingsStore;

// What the editors read from around the document: the preferences (defaults of new phones and
// addresses, the date format, the names file), the country table and the envelope format names.
struct EditingContext
{
    SettingsStore& settings;
    const CountryTable* countries = nullptr; // null: the country combos hold only the empty entry
    QStringList envelopeFormats;             // in their stored order
    QString pictureFolder;                   // the default pictures' folder; empty: the data folder
};
