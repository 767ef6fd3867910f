// The country editor's inputs (what a user types into its boxes, or pastes) on their way into
// the country table and its file: the ID text, the checks, the sorted placement, and the file
// written and read back with them.

#include "telephony/CountryEditing.h"
#include "telephony/CountryTable.h"
#include "text/IniFile.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Fields separated by NUL bytes: ID text, name, exit prefix, international code and sub-code,
    // the three rules, then a byte choosing the edited country.
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QList<QByteArray> parts = bytes.split('\0');
    const auto field = [&parts](int i) { return i < parts.size() ? QString::fromUtf8(parts[i]) : QString(); };

    CountryTable table;
    for (const qint32 id : {1, 33, 44, 49, 9000}) {
        CCountry c;
        c.ID = id;
        c.Name = QStringLiteral("Pays %1").arg(id);
        c.ExitPrefix = QStringLiteral("00");
        c.IntlCode = QString::number(id);
        table.countries.append(c);
    }
    CCountry edited;
    edited.ID = CountryEditing::idFromText(field(0));
    edited.Name = field(1);
    edited.ExitPrefix = field(2);
    edited.IntlCode = field(3);
    edited.IntlSubCode = field(4);
    edited.RuleLocal = field(5);
    edited.RuleLongDistance = field(6);
    edited.RuleInternational = field(7);
    const int choice = parts.size() > 8 && !parts[8].isEmpty() ? quint8(parts[8][0]) : 0;
    const bool adding = choice % 2 == 0;
    const int index = adding ? -1 : (choice / 2) % static_cast<int>(table.countries.size());
    const qint32 original = index < 0 ? 0 : table.countries[index].ID;
    (void)CountryEditing::idEditable(adding, original);
    if (CountryEditing::check(table, edited, adding, original, index) != 0)
        return 0;
    int at = index;
    if (adding) {
        table.countries.append(edited);
        at = static_cast<int>(table.countries.size()) - 1;
    }
    at = CountryEditing::replaceInOrder(table, at, edited);
    if (at < 0 || at >= table.countries.size() || !(table.countries[at] == edited))
        std::abort();

    // Whatever was typed, the file keeps it: written and read back, the same table (the names
    // come from the names file, not from the country file).
    const QByteArray written = table.write();
    CountryTable back;
    IniFile names;
    if (back.read(written, names) != CountryTable::Result::Ok || back.countries.size() != table.countries.size())
        std::abort();
    for (qsizetype i = 0; i < table.countries.size(); ++i) {
        CCountry expected = table.countries[i];
        expected.Name = back.countries[i].Name;
        if (!(back.countries[i] == expected))
            std::abort();
    }
    return 0;
}
