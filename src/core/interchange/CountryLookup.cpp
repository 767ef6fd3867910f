#include "interchange/CountryLookup.h"

#include "data/Collation.h"
#include "telephony/CountryTable.h"

CountryLookup CountryLookup::fromTable(const CountryTable& table)
{
    CountryLookup lookup;
    lookup.nameOf = [&table](qint32 id) -> QString { return table.GetCountryName(id); };
    lookup.idOf = [&table](const QString& name) -> qint32 {
        for (const CCountry& country : table.countries) {
            if (Collation::compare(country.Name, name) == 0)
                return country.ID;
        }
        return 0;
    };
    return lookup;
}
