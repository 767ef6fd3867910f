/*
 * Stores an alarm as its date and reason, followed by an empty string and a zero that reading
 * passes over.
 */
#include "data/CAlarme.h"

#include "data/ArchiveReader.h"
#include "data/ArchiveWriter.h"

void CAlarme::Serialize(ArchiveWriter& ar) const
{
    ar.writeInt32(date);
    ar.writeString(reason);
    ar.writeString({});
    ar.writeDword(0);
}

bool CAlarme::Serialize(ArchiveReader& ar)
{
    date = ar.readInt32();
    reason = ar.readString();
    ar.skipString();
    ar.readDword();
    return ar.ok();
}
