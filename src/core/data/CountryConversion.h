#pragma once

#include <QList>
#include <QPair>
#include <QString>

// Turns the country names that files before version 528 stored in phones and addresses into
// country IDs: the first pair whose name matches, ASCII case ignored, gives the ID.
class CountryConversion
{
public:
    void add(const QString& name, qint32 id) { m_pairs.append({name, id}); }
    qint32 idForName(const QString& name) const;
    bool isEmpty() const { return m_pairs.isEmpty(); }

private:
    QList<QPair<QString, qint32>> m_pairs;
};

class CCountry;
class IniFile;

// The table of a load: for each country in table order its old name from the "Countries"
// section of OldCountries.zkl (when there is one), then for each country its current name.
CountryConversion buildCountryConversion(const QList<CCountry>& countries, const IniFile& oldCountries);
