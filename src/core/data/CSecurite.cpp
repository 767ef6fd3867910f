#include "data/CSecurite.h"

#include "data/ArchiveReader.h"
#include "data/ArchiveWriter.h"

// The title comes first in the file although the secret comes first in the record.
void CSecurite::Serialize(ArchiveWriter& ar) const
{
    ar.writeString(title);
    ar.writeString(secret);
}

bool CSecurite::Serialize(ArchiveReader& ar)
{
    title = ar.readString();
    secret = ar.readString();
    return ar.ok();
}
