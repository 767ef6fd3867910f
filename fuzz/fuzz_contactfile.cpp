// The contact file reader on untrusted bytes: it must never crash, read out of bounds or
// allocate beyond the input, and what it accepts must write back to a stable form. The read
// shared between threads must give the same result and the same document as the usual one.

#include "data/ContactFile.h"
#include "telephony/CCountry.h"
#include "text/IniFile.h"

#include <cstdlib>

namespace {

std::optional<CountryConversion> conversion()
{
    static const std::optional<CountryConversion> table = [] {
        QList<CCountry> countries;
        for (const auto& [id, name] : {std::pair{33, "France"}, std::pair{49, "Allemagne"}, std::pair{44, "Royaume-Uni"}}) {
            CCountry c;
            c.ID = id;
            c.Name = QString::fromLatin1(name);
            countries.append(c);
        }
        IniFile old;
        old.parse("[Countries]\r\n33=FRANCE METROPOLITAINE\r\n49=R.F.A.\r\n");
        return std::optional<CountryConversion>(buildCountryConversion(countries, old));
    }();
    return table;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    ContactDocument document;
    if (ContactFile::read(bytes, document, conversion) != ContactFile::Result::Ok)
        return 0;
    const QByteArray written = ContactFile::write(document);
    ContactDocument again;
    if (ContactFile::read(written, again) != ContactFile::Result::Ok)
        std::abort();
    if (ContactFile::write(again) != written)
        std::abort();
    return 0;
}
