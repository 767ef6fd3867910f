#pragma once

#include "telephony/CCountry.h"

#include <QList>
#include <QString>

class IniFile;

// The countries phones and addresses refer to, in the order of the country file (.zkp). Names
// come from the "Countries" section of the names file, so they follow the interface language.
class CountryTable
{
public:
    enum class Result { Ok, CannotOpen, BadFormat, Truncated, CannotWrite };

    static constexpr auto Magic = "ZORVIKZKP - Nordalune Software System - ZKP";
    static constexpr qint32 Version = 528;

    QList<CCountry> countries;
    // The file the table was read from and is written back to; empty after a failed load or
    // save, when the next save asks for a name.
    QString fileName;

    // Replaces the table with the file's countries, naming them from the names file (text 1152
    // "#%d: Pays inconnu" for an ID it lacks). A bad magic or version leaves the table empty; a
    // file that ends early keeps the countries read so far and reports Truncated.
    Result load(const QString& path, const IniFile& names);
    Result read(QByteArrayView bytes, const IniFile& names);
    QByteArray write() const;
    Result save(const QString& path) const;

    // Index of the first country with that ID, or -1.
    int FindCountry(qint32 id) const;
    // That country's name, or an empty text.
    QString GetCountryName(qint32 id) const;
    // The lowest free ID from 9000 up; 0 when every ID up to 9999 is taken.
    qint32 newCountryId() const;

    // Text numbers of the messages for a failed load or save (1058, 1059, 1061).
    static int messageId(Result result);
};
