#pragma once

#include <QString>

class ArchiveReader;
class ArchiveWriter;
class CountryConversion;

// A phone of a contact. For type 8 the zone holds a command line run instead of dialing.
class CTelephone
{
public:
    enum Type : quint16 {
        Generic = 0, Home = 1, Work = 2, Mobile = 3, Pager = 4, Fax = 5, AnsweringMachine = 6,
        Server = 7, Command = 8
    };
    enum NumberingRule : quint16 { Automatic = 0, AsEntered = 1, LongDistanceForced = 2 };

    quint16 type = Generic;
    quint16 numberingRule = Automatic;
    quint16 printFlag = 0;
    QString number;
    qint32 countryId = 0;
    QString zone;
    QString annotation;

    void Serialize(ArchiveWriter& ar) const;
    // Before version 528 the country is stored by name and converted through the table.
    bool Serialize(ArchiveReader& ar, int version, const CountryConversion* countries);

    // A command phone carries neither a country nor a numbering rule.
    void normalize();

    bool operator==(const CTelephone&) const = default;
};

// Only Qt containers and plain values inside: the contact arrays may move it with memmove.
Q_DECLARE_TYPEINFO(CTelephone, Q_RELOCATABLE_TYPE);
