#pragma once

#include <QString>

class ArchiveReader;
class ArchiveWriter;

// A named list of contacts; a contact belongs to it when its lists mask has the list's bit.
class CListe
{
public:
    QString name;
    quint64 bit = 0;

    void Serialize(ArchiveWriter& ar) const;
    bool Serialize(ArchiveReader& ar);

    bool operator==(const CListe&) const = default;
};

// Only Qt containers and plain values inside: the contact arrays may move it with memmove.
Q_DECLARE_TYPEINFO(CListe, Q_RELOCATABLE_TYPE);
