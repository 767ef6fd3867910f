#include "interchange/CountryLookup.h"

#include "data/Collation.h"
#include "telephony/CountryTable.h"

#include <QHash>

#include <memory>

CountryLookup CountryLookup::fromTable(const CountryTable& table)
{
    CountryLookup lookup;
    lookup.nameOf = [&table](qint32 id) -> QString { return table.GetCountryName(id); };
    // An address book names the same few countries thousands of times: each name is compared
    // with the table once per lookup object, which lives for one operation.
    auto known = std::make_shared<QHash<QString, qint32>>();
    lookup.idOf = [&table, known](const QString& name) -> qint32 {
        const auto found = known->constFind(name);
        if (found != known->cend())
            return *found;
        qint32 id = 0;
        for (const CCountry& country : table.countries) {
            if (Collation::compare(country.Name, name) == 0) {
                id = country.ID;
                break;
            }
        }
        known->insert(name, id);
        return id;
    };
    return lookup;
}
