#pragma once

#include "data/DateNumber.h"

#include <QString>

class ArchiveReader;
class ArchiveWriter;

class CAlarme
{
public:
    DateNumber date = 0;
    QString reason;

    void Serialize(ArchiveWriter& ar) const;
    bool Serialize(ArchiveReader& ar);

    bool operator==(const CAlarme&) const = default;
};

// Only Qt containers and plain values inside: the contact arrays may move it with memmove.
Q_DECLARE_TYPEINFO(CAlarme, Q_RELOCATABLE_TYPE);
