#include "telephony/CountryTable.h"

#include "app/StringTable.h"
#include "data/ArchiveReader.h"
#include "data/ArchiveWriter.h"
#include "data/SafeSave.h"
#include "text/IniFile.h"
#include "text/WholeFile.h"

#include <QFile>

namespace {

// ID, then six strings of at least one length byte each.
constexpr qsizetype kMinCountrySize = 4 + 6;
// The old program read a name into an 80-byte buffer, terminator included.
constexpr qsizetype kMaxNameLength = 79;

QString countryName(const IniFile& names, qint32 id)
{
    const QString key = QString::number(id);
    const QString section = QStringLiteral("Countries");
    if (!names.contains(section, key))
        return StringTable::format(1152, key);
    return names.value(section, key).left(kMaxNameLength);
}

} // namespace

CountryTable::Result CountryTable::load(const QString& path, const IniFile& names)
{
    // 1000 countries take a few hundred kilobytes at most.
    const WholeFile::Result file = WholeFile::read(path, 16 * 1024 * 1024);
    const Result result = file.ok() ? read(file.bytes, names) : Result::CannotOpen;
    // The file the table is saved back to: none when it could not be read at all.
    fileName = result == Result::CannotOpen || result == Result::BadFormat ? QString() : path;
    return result;
}

CountryTable::Result CountryTable::read(QByteArrayView bytes, const IniFile& names)
{
    countries.clear();
    ArchiveReader ar(bytes);
    const QString magic = ar.readString();
    const qint32 version = ar.readInt32();
    if (!ar.ok() || magic != QLatin1StringView(Magic) || version != Version)
        return Result::BadFormat;

    const quint32 count = ar.readDword();
    if (!ar.ok())
        return Result::Truncated;
    // Room is reserved only for the countries the bytes left can hold; a count beyond that is
    // read until the data ends, which reports the file as truncated.
    const quint64 room = static_cast<quint64>(ar.remaining() / kMinCountrySize);
    countries.reserve(static_cast<qsizetype>(qMin<quint64>(count, room)));
    for (quint32 i = 0; i < count; ++i) {
        CCountry country;
        if (!country.Serialize(ar))
            return Result::Truncated;
        country.Name = countryName(names, country.ID);
        countries.append(std::move(country));
    }
    return Result::Ok;
}

QByteArray CountryTable::write() const
{
    ArchiveWriter ar;
    ar.writeString(QString::fromLatin1(Magic));
    ar.writeInt32(Version);
    ar.writeDword(static_cast<quint32>(countries.size()));
    for (const CCountry& country : countries)
        country.Serialize(ar);
    return ar.take();
}

CountryTable::Result CountryTable::save(const QString& path) const
{
    // A temporary file renamed over the old one: a failed save keeps the previous table on disk.
    if (path.isEmpty())
        return Result::CannotWrite;
    return SafeSave::save(path, write()) == SafeSave::Status::Ok ? Result::Ok : Result::CannotWrite;
}

int CountryTable::FindCountry(qint32 id) const
{
    for (qsizetype i = 0; i < countries.size(); ++i) {
        if (countries[i].ID == id)
            return static_cast<int>(i);
    }
    return -1;
}

QString CountryTable::GetCountryName(qint32 id) const
{
    const int index = FindCountry(id);
    return index < 0 ? QString() : countries[index].Name;
}

qint32 CountryTable::newCountryId() const
{
    qint32 candidate = CCountry::FirstUserId;
    bool hit = true;
    while (hit && candidate <= CCountry::LastUserId) {
        hit = false;
        for (const CCountry& country : countries) {
            if (country.ID == candidate) {
                ++candidate;
                hit = true;
                break;
            }
        }
    }
    return candidate <= CCountry::LastUserId ? candidate : 0;
}

int CountryTable::messageId(Result result)
{
    switch (result) {
    case Result::Ok: return 0;
    case Result::CannotOpen: return 1058;
    case Result::BadFormat: return 1059;
    case Result::Truncated: return 1059;
    case Result::CannotWrite: return 1061;
    }
    return 1059;
}
