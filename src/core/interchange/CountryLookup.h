#pragma once

#include <QString>
#include <functional>

class CountryTable;

// How the interchange formats turn country IDs into names and back. Kept as two functions so
// that the readers and writers work without a loaded country table (tests, fuzzing).
struct CountryLookup
{
    std::function<QString(qint32 id)> nameOf;          // empty text when the ID names no country
    std::function<qint32(const QString& name)> idOf;   // 0 when no country has that name

    QString name(qint32 id) const { return nameOf ? nameOf(id) : QString(); }
    qint32 id(const QString& countryName) const { return idOf ? idOf(countryName) : 0; }

    // Names by the table's IDs; names to IDs case ignored, by the locale collation. The table
    // must outlive the lookup.
    static CountryLookup fromTable(const CountryTable& table);
};
