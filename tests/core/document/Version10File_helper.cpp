/*
 * Lays out binary data by hand: integers are little-endian, fixed fields are written over zeroed
 * bytes at set offsets, and blocks of varying length follow their record.
 */
#include "Version10File_helper.h"

#include <QtEndian>

namespace {

// Overwrites exactly as many bytes as the text has, so later offsets hold; nothing is cut, so a
// text must fit before the next field.
void put(QByteArray& bytes, int offset, const QByteArray& text)
{
    bytes.replace(offset, text.size(), text);
}

void putWord(QByteArray& bytes, int offset, quint16 value)
{
    qToLittleEndian(value, bytes.data() + offset);
}

void putDword(QByteArray& bytes, int offset, qint32 value)
{
    qToLittleEndian(value, bytes.data() + offset);
}

} // namespace

QByteArray Version10File::header(int count)
{
    QByteArray bytes("ZORVIK 1.0 ABONNES ", 19);
    bytes.append('\0');
    // Room for the count at 20, after 19 characters and a zero: putWord does not grow the array.
    bytes.append(2, '\0');
    putWord(bytes, 20, static_cast<quint16>(count));
    bytes.append(1024, 'h');
    return bytes;
}

QByteArray Version10File::record(const Record& r)
{
    QByteArray b(1024, '\0');
    put(b, 2, r.name);
    put(b, 58, r.firstName);
    put(b, 94, r.annotation);
    putDword(b, 120, r.birthDate);
    putWord(b, 124, r.category);
    putWord(b, 126, static_cast<quint16>(r.address.size()));
    put(b, 176, r.sharedZone);
    for (int k = 0; k < 3; ++k) {
        // For k = 2 the number starts at 274 and has 26 bytes, up to the annotations at 300.
        put(b, 222 + 26 * k, r.numbers[k]);
        put(b, 300 + 36 * k, r.phoneAnnotations[k]);
        put(b, 776 + 46 * k, r.ownZones[k]);
    }
    put(b, 408, r.photoPath);
    put(b, 536, r.voicePath);
    put(b, 664, r.envelope);
    b[690] = static_cast<char>(r.flags);
    putWord(b, 694, r.daysBefore);
    putWord(b, 696, static_cast<quint16>(r.dossier.size()));
    putWord(b, 700, static_cast<quint16>(r.skipped.size()));
    putWord(b, 704, static_cast<quint16>(r.notes.size()));
    putDword(b, 708, r.alarmDate);
    put(b, 712, r.alarmReason);
    // Same order as the lengths at 126, 696, 700 and 704, which hold at most 65535 each.
    return b + r.address + r.dossier + r.skipped + r.notes;
}
