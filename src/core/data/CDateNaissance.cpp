/*
 * Stores a contact's date with its reminder settings, in the same field order for writing and
 * reading.
 */
#include "data/CDateNaissance.h"

#include "data/ArchiveReader.h"
#include "data/ArchiveWriter.h"

void CDateNaissance::Serialize(ArchiveWriter& ar) const
{
    ar.writeWord(type);
    ar.writeInt32(date);
    ar.writeWord(warnFlag);
    ar.writeWord(daysBefore);
    ar.writeString(annotation);
    ar.writeString({});
    ar.writeWord(daysAfter);
    ar.writeWord(0);
}

bool CDateNaissance::Serialize(ArchiveReader& ar)
{
    type = ar.readWord();
    date = ar.readInt32();
    warnFlag = ar.readWord();
    daysBefore = ar.readWord();
    annotation = ar.readString();
    ar.skipString();
    // daysAfter is stored behind the skipped string, apart from daysBefore, so the two cannot be
    // read together.
    daysAfter = ar.readWord();
    ar.readWord();
    return ar.ok();
}
