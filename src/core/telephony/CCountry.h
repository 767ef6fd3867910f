#pragma once

#include <QString>

class ArchiveReader;
class ArchiveWriter;

// A country that phones and addresses refer to by ID, with the rules that compose the number
// to dial. The name is not part of the country file: it comes from the names file.
class CCountry
{
public:
    qint32 ID = 0;
    QString Name;
    QString ExitPrefix;
    QString IntlCode;
    QString IntlSubCode;
    QString RuleLocal;
    QString RuleLongDistance;
    QString RuleInternational;

    static constexpr qint32 FirstUserId = 9000;
    static constexpr qint32 LastUserId = 9999;

    void Serialize(ArchiveWriter& ar) const;
    bool Serialize(ArchiveReader& ar);

    bool operator==(const CCountry&) const = default;
};
