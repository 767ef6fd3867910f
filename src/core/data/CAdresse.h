#pragma once

#include <QString>

class ArchiveReader;
class ArchiveWriter;
class CountryConversion;

// A postal address (types 0 to 2), an e-mail address (3) or a web address (4).
class CAdresse
{
public:
    enum Type : quint16 { Postal = 0, Home = 1, Work = 2, Email = 3, Web = 4 };
    enum CountryAtEnd : quint16 { No = 0, AsWritten = 1, Capitals = 2 };

    quint16 type = Postal;
    QString firstLine;
    QString text;
    qint32 countryId = 0;
    QString annotation;
    quint16 countryAtEnd = No;
    quint16 printFlag = 0;
    QString envelopeFormat;
    quint16 htmlFlag = 0;

    bool isPostal() const { return type <= Work; }

    void Serialize(ArchiveWriter& ar) const;
    bool Serialize(ArchiveReader& ar, int version, const CountryConversion* countries);

    // E-mail and web addresses are one line with no country, mode or envelope format; only an
    // e-mail address keeps the HTML flag.
    void normalize();

    bool operator==(const CAdresse&) const = default;
};

// Only Qt containers and plain values inside: the contact arrays may move it with memmove.
Q_DECLARE_TYPEINFO(CAdresse, Q_RELOCATABLE_TYPE);
