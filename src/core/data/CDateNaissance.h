#pragma once

#include "data/DateNumber.h"

#include <QString>

class ArchiveReader;
class ArchiveWriter;

// A birth, feast or other date of a contact, with its reminder window.
class CDateNaissance
{
public:
    enum Type : quint16 { Birth = 0, Feast = 1, OtherDate = 2, OtherFeast = 3 };

    quint16 type = Birth;
    DateNumber date = 0;
    quint16 warnFlag = 0;
    quint16 daysBefore = 0;
    quint16 daysAfter = 0;
    QString annotation;

    // Feasts recur without a year: they are shown and exported as day and month.
    bool isDayAndMonthOnly() const { return type == Feast || type == OtherFeast; }

    void Serialize(ArchiveWriter& ar) const;
    bool Serialize(ArchiveReader& ar);

    bool operator==(const CDateNaissance&) const = default;
};

// Only Qt containers and plain values inside: the contact arrays may move it with memmove.
Q_DECLARE_TYPEINFO(CDateNaissance, Q_RELOCATABLE_TYPE);
