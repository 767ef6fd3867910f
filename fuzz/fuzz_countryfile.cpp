// The country file reader and the names-file parser on untrusted bytes.

#include "telephony/CountryTable.h"
#include "text/IniFile.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    // The same bytes as a names file: it must parse and serialise without fault.
    IniFile names;
    names.parse(bytes);
    (void)names.serialize();
    (void)names.value(QStringLiteral("Countries"), QStringLiteral("33"));

    CountryTable table;
    const CountryTable::Result result = table.read(bytes, names);
    if (result != CountryTable::Result::Ok)
        return 0;
    const QByteArray written = table.write();
    CountryTable again;
    if (again.read(written, names) != CountryTable::Result::Ok || again.countries != table.countries)
        std::abort();
    if (again.write() != written)
        std::abort();
    return 0;
}
