/*
 * Stores a postal, e-mail or web address in a fixed field order and tidies it by type. Only the
 * country depends on the version: a number in current files, a name looked up in the conversion
 * table in older ones. Neither Serialize calls normalize, so fields are kept as read.
 */
#include "data/CAdresse.h"

#include "data/ArchiveReader.h"
#include "data/ArchiveWriter.h"
#include "data/CountryConversion.h"
#include "data/FileVersion.h"

void CAdresse::Serialize(ArchiveWriter& ar) const
{
    ar.writeWord(type);
    ar.writeString(firstLine);
    ar.writeString(text);
    ar.writeInt32(countryId);
    ar.writeString(annotation);
    ar.writeString(envelopeFormat);
    ar.writeString({});
    ar.writeDword(0);
    ar.writeWord(countryAtEnd);
    ar.writeWord(printFlag);
    ar.writeWord(htmlFlag);
}

bool CAdresse::Serialize(ArchiveReader& ar, int version, const CountryConversion* countries)
{
    type = ar.readWord();
    firstLine = ar.readString();
    text = ar.readString();
    if (version >= FileVersion::Current) {
        countryId = ar.readInt32();
    } else {
        // The name is read even without a table, since the annotation follows it; the country is
        // then 0.
        const QString countryName = ar.readString();
        countryId = countries ? countries->idForName(countryName) : 0;
    }
    annotation = ar.readString();
    envelopeFormat = ar.readString();
    ar.skipString();
    ar.readDword();
    countryAtEnd = ar.readWord();
    printFlag = ar.readWord();
    htmlFlag = ar.readWord();
    return ar.ok();
}

void CAdresse::normalize()
{
    if (type == Email || type == Web) {
        // Line breaks go with no space in their place, so two lines "ab" and "cd" become "abcd".
        text.remove(u'\r');
        text.remove(u'\n');
        countryId = 0;
        countryAtEnd = No;
        envelopeFormat.clear();
    }
    if (type != Email)
        htmlFlag = 0;
}
