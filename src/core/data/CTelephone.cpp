/*
 * Stores a phone in a fixed field order and clears what a command phone does not use. Reading
 * differs by version in the country alone, which older files hold as a name.
 */
#include "data/CTelephone.h"

#include "data/ArchiveReader.h"
#include "data/ArchiveWriter.h"
#include "data/CountryConversion.h"
#include "data/FileVersion.h"

void CTelephone::Serialize(ArchiveWriter& ar) const
{
    ar.writeWord(type);
    ar.writeString(number);
    ar.writeInt32(countryId);
    ar.writeString(zone);
    ar.writeString(annotation);
    ar.writeString({});
    ar.writeDword(0);
    ar.writeWord(numberingRule);
    ar.writeWord(printFlag);
}

bool CTelephone::Serialize(ArchiveReader& ar, int version, const CountryConversion* countries)
{
    type = ar.readWord();
    number = ar.readString();
    if (version >= FileVersion::Current) {
        countryId = ar.readInt32();
    } else {
        // The name takes the place of the number in the byte order, so it is read even when there
        // is no table; the country then becomes 0.
        const QString countryName = ar.readString();
        countryId = countries ? countries->idForName(countryName) : 0;
    }
    zone = ar.readString();
    annotation = ar.readString();
    ar.skipString();
    ar.readDword();
    numberingRule = ar.readWord();
    printFlag = ar.readWord();
    return ar.ok();
}

void CTelephone::normalize()
{
    if (type == Command) {
        countryId = 0;
        numberingRule = Automatic;
    }
}
