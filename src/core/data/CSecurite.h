#pragma once

#include <QString>

class ArchiveReader;
class ArchiveWriter;

// A key or password, kept exactly as typed.
class CSecurite
{
public:
    QString secret;
    QString title;

    void Serialize(ArchiveWriter& ar) const;
    bool Serialize(ArchiveReader& ar);

    bool operator==(const CSecurite&) const = default;
};

// Only Qt containers and plain values inside: the contact arrays may move it with memmove.
Q_DECLARE_TYPEINFO(CSecurite, Q_RELOCATABLE_TYPE);
