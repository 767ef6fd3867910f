/*
 * Writes and reads a country as its ID and six strings without field tags, so both directions must
 * keep the same order.
 */
#include "telephony/CCountry.h"

#include "data/ArchiveReader.h"
#include "data/ArchiveWriter.h"

void CCountry::Serialize(ArchiveWriter& ar) const
{
    ar.writeInt32(ID);
    ar.writeString(ExitPrefix);
    ar.writeString(IntlCode);
    ar.writeString(IntlSubCode);
    ar.writeString(RuleLocal);
    ar.writeString(RuleLongDistance);
    ar.writeString(RuleInternational);
}

bool CCountry::Serialize(ArchiveReader& ar)
{
    ID = ar.readInt32();
    ExitPrefix = ar.readString();
    IntlCode = ar.readString();
    IntlSubCode = ar.readString();
    RuleLocal = ar.readString();
    RuleLongDistance = ar.readString();
    RuleInternational = ar.readString();
    // Tested once after all reads: on false the fields may be partly filled.
    return ar.ok();
}
