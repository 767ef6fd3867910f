/*
 * Builds a contact's display texts, compares contacts and moves them to and from archive bytes.
 * Writing has one layout, the current one, while reading takes a version and converts two older
 * forms: a civility stored as a number before V29, and a single birth date and alarm stored in the
 * contact itself before V24. Nothing in the bytes names a field, so for the current version both
 * Serialize methods must keep the same order. Sub-items go through writeArray and readArray, which
 * pair a 32-bit count with each item's own Serialize.
 */
#include "data/CAbonne.h"

#include "app/StringTable.h"
#include "data/ArchiveReader.h"
#include "data/ArchiveWriter.h"
#include "data/FileVersion.h"
#include "text/RtfTokenizer.h"

namespace {

// Smallest stored size of each sub-item, used to refuse counts the file cannot hold.
constexpr qsizetype kMinPhoneSize = 2 + 1 + 1 + 1 + 1 + 1 + 4 + 2 + 2;
// The country counts as one byte, the empty name of older files, because the four-byte number of
// current files is larger; a minimum above the true one would refuse good files. The sum is 18.
constexpr qsizetype kMinAddressSize = 2 + 1 + 1 + 1 + 1 + 1 + 1 + 4 + 2 + 2 + 2;
constexpr qsizetype kMinDateSize = 2 + 4 + 2 + 2 + 1 + 1 + 2 + 2;
constexpr qsizetype kMinAlarmSize = 4 + 1 + 1 + 4;
constexpr qsizetype kMinKeySize = 2;

// Old files store the civility as a number: 1 "Mme", 2 "Mlle", 3 "M." and so on.
constexpr int kOldCivilityBase = 1037;

// Returns false on a refused count or a failed item, and items may then be partly filled. While
// skimming it returns true but leaves items empty.
template <typename Item, typename ReadOne>
bool readArray(ArchiveReader& ar, QList<Item>& items, qsizetype minSize, ReadOne readOne)
{
    const quint32 count = ar.readDword();
    if (!ar.expect(count, minSize))
        return false;
    items.clear();
    if (ar.skimming()) {
        // Only where the items end matters: one item is read over and over and none is kept.
        Item item;
        for (quint32 i = 0; i < count; ++i) {
            if (!readOne(item))
                return false;
        }
        return true;
    }
    // The count has passed expect by now, so a damaged number cannot ask for room the file could
    // never fill.
    items.reserve(count);
    for (quint32 i = 0; i < count; ++i) {
        Item item;
        if (!readOne(item))
            return false;
        items.append(std::move(item));
    }
    return true;
}

template <typename Item>
void writeArray(ArchiveWriter& ar, const QList<Item>& items)
{
    ar.writeDword(static_cast<quint32>(items.size()));
    for (const Item& item : items)
        item.Serialize(ar);
}

} // namespace

QString CAbonne::displayName() const
{
    return name + u' ' + firstName;
}

QString CAbonne::titleLine() const
{
    return civility.isEmpty() ? displayName() : civility + u' ' + displayName();
}

bool CAbonne::dossierIsRichText() const
{
    return RtfTokenizer::isRtf(dossier);
}

// searchMark is left out, as it is never stored: contacts that differ only there are equal.
bool CAbonne::operator==(const CAbonne& o) const
{
    return civility == o.civility && name == o.name && firstName == o.firstName
        && annotation == o.annotation && profession == o.profession && company == o.company
        && service == o.service && printFlag == o.printFlag && defaultPhoto == o.defaultPhoto
        && notes == o.notes && dossier == o.dossier && photo == o.photo && voice == o.voice
        && listsMask == o.listsMask && phones == o.phones && addresses == o.addresses
        && dates == o.dates && alarms == o.alarms && keys == o.keys;
}

void CAbonne::Serialize(ArchiveWriter& ar) const
{
    ar.writeString(civility);
    ar.writeString(name);
    ar.writeString(firstName);
    ar.writeString(annotation);
    ar.writeString(profession);
    ar.writeString(company);
    ar.writeString(service);
    ar.writeString(defaultPhoto);
    ar.writeString(notes);
    ar.writeString(dossier);
    // An empty string and a zero hold the place of two items the reader passes over; without them
    // everything after would shift.
    ar.writeString({});
    ar.writeDword(0);
    ar.writeWord(printFlag);
    // The mask goes out as two 32-bit halves, low first: 0x200000001 is written as 1, then 2.
    ar.writeDword(static_cast<quint32>(listsMask & 0xFFFFFFFFu));
    ar.writeDword(static_cast<quint32>(listsMask >> 32));
    photo.Serialize(ar);
    ar.writeDword(static_cast<quint32>(voice.size()));
    ar.writeBytes(voice);
    writeArray(ar, phones);
    writeArray(ar, addresses);
    writeArray(ar, dates);
    writeArray(ar, alarms);
    writeArray(ar, keys);
}

bool CAbonne::Serialize(ArchiveReader& ar, int version, const CountryConversion* countries)
{
    *this = CAbonne();
    if (version >= FileVersion::V29) {
        civility = ar.readString();
    } else {
        // Index 0 means no civility; index 1 takes text 1038, the base plus one.
        const quint16 index = ar.readWord();
        if (index != 0)
            civility = StringTable::text(kOldCivilityBase + index);
    }
    name = ar.readString();
    firstName = ar.readString();
    annotation = ar.readString();
    profession = ar.readString();
    company = ar.readString();
    service = ar.readString();
    const bool oldReminders = version < FileVersion::V24;
    QString oldAlarmReason;
    // The old alarm's reason sits between the service and the default photo, so it is read here
    // and kept until the alarm is built below.
    if (oldReminders)
        oldAlarmReason = ar.readString();
    defaultPhoto = ar.readString();
    notes = ar.readString();
    dossier = ar.readString();
    ar.skipString();
    ar.readDword();
    printFlag = ar.readWord();

    DateNumber oldBirthDate = 0;
    quint16 oldWarnFlag = 0;
    quint16 oldDaysBefore = 0;
    quint16 oldAlarmActive = 0;
    DateNumber oldAlarmDate = 0;
    if (oldReminders) {
        oldBirthDate = ar.readInt32();
        oldWarnFlag = ar.readWord();
        oldDaysBefore = ar.readWord();
        oldAlarmActive = ar.readWord();
        oldAlarmDate = ar.readInt32();
    }
    const quint64 low = ar.readDword();
    const quint64 high = ar.readDword();
    listsMask = low | (high << 32);
    if (!photo.Serialize(ar))
        return false;
    const quint32 voiceSize = ar.readDword();
    voice = ar.readBytes(voiceSize);
    if (!ar.ok())
        return false;

    if (!readArray(ar, phones, kMinPhoneSize,
                   [&](CTelephone& t) { return t.Serialize(ar, version, countries); }))
        return false;
    if (!readArray(ar, addresses, kMinAddressSize,
                   [&](CAdresse& a) { return a.Serialize(ar, version, countries); }))
        return false;
    if (oldReminders) {
        // An old alarm that is inactive or has no date is dropped with its reason, and a zero
        // birth date adds no entry either.
        if (oldAlarmActive != 0 && oldAlarmDate != 0)
            alarms.append(CAlarme{oldAlarmDate, oldAlarmReason});
        if (oldBirthDate != 0) {
            CDateNaissance birth;
            birth.date = oldBirthDate;
            birth.warnFlag = oldWarnFlag;
            birth.daysBefore = oldDaysBefore;
            dates.append(birth);
        }
    } else {
        if (!readArray(ar, dates, kMinDateSize, [&](CDateNaissance& d) { return d.Serialize(ar); }))
            return false;
        if (!readArray(ar, alarms, kMinAlarmSize, [&](CAlarme& a) { return a.Serialize(ar); }))
            return false;
    }
    return readArray(ar, keys, kMinKeySize, [&](CSecurite& k) { return k.Serialize(ar); });
}
