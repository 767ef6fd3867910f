/*
 * Lays out a contact file as a plain sequence of writes whose order is the format itself, so a
 * moved or missing line shifts what comes after it. file() writes the magic, the lists and the
 * contacts; writeContact() decides by version which fields appear and in which form, and takes the
 * values CAbonne has no place for from an Extras. Lists and photos go through their own Serialize,
 * so their bytes are the same for each version. smallDib() provides a bitmap small enough to count
 * by hand.
 */
#pragma once

// Builds contact files of every version byte by byte, from the record layouts, so that the
// reader is tested against files no code of ours wrote.

#include "data/ArchiveWriter.h"
#include "data/CAbonne.h"
#include "data/CListe.h"
#include "data/FileVersion.h"

#include <QList>
#include <QStringList>

namespace OldFile {

// The items of a contact that only old versions have, or have in another form.
struct Extras
{
    quint16 civilityIndex = 0; // before 521
    QString oldAlarmReason;    // before 516, as the five items below
    qint32 oldBirthDate = 0;
    quint16 oldWarnFlag = 0;
    quint16 oldDaysBefore = 0;
    quint16 oldAlarmActive = 0;
    qint32 oldAlarmDate = 0;
    QStringList phoneCountries; // before 528, one name per phone
    QStringList addressCountries;
};

// Older files carry no version number, so this text alone tells their version. Versions not named
// here get the current magic.
inline QString magic(int version)
{
    switch (version) {
    case FileVersion::V29: return QStringLiteral("ZORVIK2.9 - Nordalune Software System - ZKA");
    case FileVersion::V24: return QStringLiteral("ZORVIK2.4 - Nordalune Software System - ZKA");
    case FileVersion::V21: return QStringLiteral("ZORVIK2.1 - Nordalune Software System - ZKA");
    case FileVersion::V20: return QStringLiteral("ZORVIK2.0 - Nordalune Software System - ZKA");
    default: return QStringLiteral("ZORVIKZKA - Nordalune Software System - ZKA");
    }
}

// Reserved items are written with content the reader must ignore.
inline void writeReserved(ArchiveWriter& ar)
{
    // These take 9 + 4 bytes where an empty reserved pair takes 1 + 4, so a reader that skipped a
    // fixed size would lose its place.
    ar.writeString(u"reserved");
    ar.writeDword(0xDEADBEEF);
}

// The id and the name exclude each other: before Current the countryId of the phone or address is
// not written at all, and the name passed in decides what the reader finds.
inline void writeCountry(ArchiveWriter& ar, int version, qint32 id, const QString& name)
{
    if (version >= FileVersion::Current)
        ar.writeInt32(id);
    else
        ar.writeString(name);
}

// The version checks compare against the first version that has a form, so a new version falls
// into the newest branch unless a check is added.
inline void writeContact(ArchiveWriter& ar, int v, const CAbonne& c, const Extras& x = {})
{
    if (v >= FileVersion::V29)
        ar.writeString(c.civility);
    else
        ar.writeWord(x.civilityIndex);
    for (const QString* s : {&c.name, &c.firstName, &c.annotation, &c.profession, &c.company, &c.service})
        ar.writeString(*s);
    if (v < FileVersion::V24)
        ar.writeString(x.oldAlarmReason);
    ar.writeString(c.defaultPhoto);
    ar.writeString(c.notes);
    ar.writeString(c.dossier);
    writeReserved(ar);
    ar.writeWord(c.printFlag);
    // 14 bytes for the single birth date and the single alarm. Their reason text sits further up,
    // before the photo name.
    if (v < FileVersion::V24) {
        ar.writeInt32(x.oldBirthDate);
        ar.writeWord(x.oldWarnFlag);
        ar.writeWord(x.oldDaysBefore);
        ar.writeWord(x.oldAlarmActive);
        ar.writeInt32(x.oldAlarmDate);
    }
    // The 64-bit mask goes out as two halves, low one first: 0x8000000000000005 gives 05 00 00 00,
    // then 00 00 00 80.
    ar.writeDword(static_cast<quint32>(c.listsMask));
    ar.writeDword(static_cast<quint32>(c.listsMask >> 32));
    c.photo.Serialize(ar);
    ar.writeDword(static_cast<quint32>(c.voice.size()));
    ar.writeBytes(c.voice);
    ar.writeDword(static_cast<quint32>(c.phones.size()));
    for (qsizetype i = 0; i < c.phones.size(); ++i) {
        const CTelephone& t = c.phones[i];
        ar.writeWord(t.type);
        ar.writeString(t.number);
        // value(i) gives an empty string past the end of the list, so an Extras may name fewer
        // countries than there are phones.
        writeCountry(ar, v, t.countryId, x.phoneCountries.value(i));
        ar.writeString(t.zone);
        ar.writeString(t.annotation);
        writeReserved(ar);
        ar.writeWord(t.numberingRule);
        ar.writeWord(t.printFlag);
    }
    ar.writeDword(static_cast<quint32>(c.addresses.size()));
    for (qsizetype i = 0; i < c.addresses.size(); ++i) {
        const CAdresse& a = c.addresses[i];
        ar.writeWord(a.type);
        ar.writeString(a.firstLine);
        ar.writeString(a.text);
        writeCountry(ar, v, a.countryId, x.addressCountries.value(i));
        ar.writeString(a.annotation);
        ar.writeString(a.envelopeFormat);
        writeReserved(ar);
        ar.writeWord(a.countryAtEnd);
        ar.writeWord(a.printFlag);
        ar.writeWord(a.htmlFlag);
    }
    // From this version on dates and alarms are counted lists, in place of the single values
    // written above.
    if (v >= FileVersion::V24) {
        ar.writeDword(static_cast<quint32>(c.dates.size()));
        for (const CDateNaissance& d : c.dates) {
            ar.writeWord(d.type);
            ar.writeInt32(d.date);
            ar.writeWord(d.warnFlag);
            ar.writeWord(d.daysBefore);
            ar.writeString(d.annotation);
            // A date has its reserved string and a reserved word on either side of daysAfter, so
            // writeReserved() does not fit here.
            ar.writeString(u"reserved");
            ar.writeWord(d.daysAfter);
            ar.writeWord(0xBEEF);
        }
        ar.writeDword(static_cast<quint32>(c.alarms.size()));
        for (const CAlarme& a : c.alarms) {
            ar.writeInt32(a.date);
            ar.writeString(a.reason);
            writeReserved(ar);
        }
    }
    ar.writeDword(static_cast<quint32>(c.keys.size()));
    for (const CSecurite& k : c.keys) {
        // The title comes first in the file, although CSecurite is initialised with the secret
        // first.
        ar.writeString(k.title);
        ar.writeString(k.secret);
    }
}

struct Entry
{
    CAbonne contact;
    Extras extras;
};

inline QByteArray file(int version, const QList<CListe>& lists, const QList<Entry>& contacts)
{
    ArchiveWriter ar;
    ar.writeString(magic(version));
    // Writing the number for an older version would be read as the list count.
    if (version >= FileVersion::Current)
        ar.writeDword(static_cast<quint32>(version));
    ar.writeDword(static_cast<quint32>(lists.size()));
    for (const CListe& list : lists)
        list.Serialize(ar);
    ar.writeDword(static_cast<quint32>(contacts.size()));
    for (const Entry& e : contacts)
        writeContact(ar, version, e.contact, e.extras);
    return ar.take();
}

// A packed bitmap of 2 x 2 pixels at 24 bits, with bytes after the pixels that must be kept.
inline QByteArray smallDib(bool withExtraBytes = false)
{
    ArchiveWriter ar;
    // The header is 16 bytes of fields and six zero values of 4 bytes, 40 in all. A row of 2
    // pixels is 6 bytes, padded to 8, hence 16 bytes of pixels and 56 in total, or 61 with the
    // extra bytes.
    ar.writeDword(40);
    ar.writeInt32(2);
    ar.writeInt32(2);
    ar.writeWord(1);
    ar.writeWord(24);
    for (int i = 0; i < 6; ++i)
        ar.writeDword(0);
    for (int i = 0; i < 16; ++i)
        ar.writeByte(static_cast<quint8>(i * 16));
    if (withExtraBytes)
        ar.writeBytes("EXTRA");
    return ar.take();
}

} // namespace OldFile
