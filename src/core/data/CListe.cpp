/*
 * Stores a list as its name and its 64-bit membership bit, split into two 32-bit halves with the
 * low one first.
 */
#include "data/CListe.h"

#include "data/ArchiveReader.h"
#include "data/ArchiveWriter.h"

void CListe::Serialize(ArchiveWriter& ar) const
{
    ar.writeString(name);
    ar.writeDword(static_cast<quint32>(bit & 0xFFFFFFFFu));
    ar.writeDword(static_cast<quint32>(bit >> 32));
}

bool CListe::Serialize(ArchiveReader& ar)
{
    name = ar.readString();
    const quint64 low = ar.readDword();
    const quint64 high = ar.readDword();
    bit = low | (high << 32);
    return ar.ok();
}
