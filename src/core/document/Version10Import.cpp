/*
 * Turns the bytes of an old fixed-layout file into contacts and adds them to a document.
 * importFile loads the file and calls read, which checks the signature, the record count and the
 * header block in that order and then lets RecordReader walk the records. The reader's position
 * moves forward through take alone, so the order of the calls is the layout of the file. A record
 * is a fixed part with offsets known in advance, then four blocks whose lengths stand in that
 * part. Photos and voices are not in the file: the record names paths, and they are loaded from
 * there.
 */
#include "document/Version10Import.h"

#include "app/StringTable.h"
#include "data/ContactDocument.h"
#include "data/Limits.h"
#include "images/ContactPhoto.h"
#include "text/Cp1252.h"
#include "text/WholeFile.h"

#include <QFile>
#include <QFileInfo>

namespace {

// These 19 characters and the literal's closing zero make up the 20 bytes of SignatureSize, so the
// file has to hold that zero too.
constexpr char kSignature[] = "ZORVIK 1.0 ABONNES ";

// Field offsets and sizes inside the 1024-byte fixed part of a record.
struct Field
{
    int offset;
    int size;
};
constexpr Field kName{2, 56};
constexpr Field kFirstName{58, 36};
constexpr Field kAnnotation{94, 26};
constexpr int kBirthDate = 120;
constexpr int kCategory = 124;
constexpr int kAddressLength = 126;
constexpr Field kSharedZone{176, 46};
constexpr Field kPhoneNumber[3] = {{222, 26}, {248, 26}, {274, 26}};
constexpr Field kPhoneAnnotation[3] = {{300, 36}, {336, 36}, {372, 36}};
constexpr Field kPhotoPath{408, 128};
constexpr Field kVoicePath{536, 128};
constexpr Field kEnvelope{664, 26};
constexpr int kFlags = 690;
constexpr int kDaysBefore = 694;
constexpr int kDossierLength = 696;
constexpr int kSkippedLength = 700;
constexpr int kNotesLength = 704;
constexpr int kAlarmDate = 708;
constexpr Field kAlarmReason{712, 64};
// field reads without a bounds check, so offset plus size must stay within RecordSize; the last
// zone here ends at 868 + 46 = 914.
constexpr Field kPhoneZone[3] = {{776, 46}, {822, 46}, {868, 46}};

// The bit for phone k is Phone1AsEntered shifted left by k: 8, 16 and 32 for the three phones.
enum Flag : quint8 {
    AlarmActive = 1, WarnBirthDate = 2, PrintAllowed = 4, Phone1AsEntered = 8,
};

// Low byte first. The casts to quint8 keep a byte above 0x7F from being sign-extended: the bytes
// 0x80 0x01 give 128 + 256 = 384.
quint16 word(const char* p)
{
    return static_cast<quint16>(static_cast<quint8>(p[0]) | (static_cast<quint8>(p[1]) << 8));
}

qint32 dword(const char* p)
{
    return static_cast<qint32>(quint32(word(p)) | (quint32(word(p + 2)) << 16));
}

// A text ends at its first zero byte or at the end of its room.
QString text(QByteArrayView bytes)
{
    const qsizetype zero = bytes.indexOf('\0');
    return Cp1252::decode(zero >= 0 ? bytes.first(zero) : bytes);
}

QString field(const char* record, Field f)
{
    return text(QByteArrayView(record + f.offset, f.size));
}

// The whole file, when it is a plain file holding a RIFF WAVE image; nothing otherwise. Only
// regular files are read, so a path in the old file cannot make the import read a device.
QByteArray readVoice(const QString& path)
{
    const QFileInfo info(path);
    // The size is tested before the read, so an oversized file is not loaded, and the length again
    // on the bytes, since the file can change between the two.
    if (!info.isFile() || info.size() < 20 || info.size() > Version10Import::MaxVoiceSize)
        return {};
    const WholeFile::Result file = WholeFile::read(path, Version10Import::MaxVoiceSize);
    const QByteArray& bytes = file.bytes;
    // Bytes 4 to 7, between the two marks, are not compared.
    if (!file.ok() || bytes.size() < 20 || !bytes.startsWith("RIFF") || bytes.mid(8, 8) != "WAVEfmt ")
        return {};
    return bytes;
}

class RecordReader
{
public:
    explicit RecordReader(QByteArrayView bytes) : m_bytes(bytes) {}

    bool readRecord(CAbonne& contact, const Version10Import::PhotoLoader& loadPhoto);
    bool take(qsizetype n, QByteArrayView& out)
    {
        // The test subtracts instead of adding n to the position, so a large n cannot overflow. On
        // failure neither out nor the position changes.
        if (n < 0 || m_bytes.size() - m_pos < n)
            return false;
        // This is a view, not a copy: the bytes given to the constructor must outlive it.
        out = m_bytes.sliced(m_pos, n);
        m_pos += n;
        return true;
    }

private:
    QByteArrayView m_bytes;
    qsizetype m_pos = 0;
};

bool RecordReader::readRecord(CAbonne& c, const Version10Import::PhotoLoader& loadPhoto)
{
    QByteArrayView fixed;
    if (!take(Version10Import::RecordSize, fixed))
        return false;
    const char* r = fixed.data();

    // The variable blocks follow the fixed part; a record is complete only with all of them.
    QByteArrayView address, dossier, skipped, notes;
    // The blocks lie in the file in the order of these calls, which || runs from left to right.
    // After a failure the position may stand in the middle of a record, so the reader must not be
    // used for another one.
    if (!take(word(r + kAddressLength), address) || !take(word(r + kDossierLength), dossier)
        || !take(word(r + kSkippedLength), skipped) || !take(word(r + kNotesLength), notes))
        return false;

    const quint8 flags = static_cast<quint8>(r[kFlags]);
    // The contact is reset after the last length check, so a failed call leaves the caller's
    // object as it was.
    c = CAbonne();
    c.name = field(r, kName);
    c.firstName = field(r, kFirstName);
    c.annotation = field(r, kAnnotation);
    c.printFlag = (flags & PrintAllowed) ? 1 : 0;

    const int category = word(r + kCategory);
    c.defaultPhoto = Version10Import::categoryPhoto(category);
    // The categories shown as "Homme" and "Femme" also set the civility; for the others it stays
    // as CAbonne() made it.
    if (category == 1)
        c.civility = StringTable::text(1040);
    else if (category == 2)
        c.civility = StringTable::text(1038);

    const QString photoPath = field(r, kPhotoPath);
    // A photo that is missing or does not load leaves the contact without one; the record is still
    // imported.
    if (!photoPath.isEmpty() && QFileInfo(photoPath).isFile()) {
        CImage photo;
        if (loadPhoto ? loadPhoto(photoPath, photo) : photo.LoadFile(photoPath)) {
            ContactPhoto::fit(photo);
            c.photo = photo;
        }
    }
    const QString voicePath = field(r, kVoicePath);
    if (!voicePath.isEmpty())
        c.voice = readVoice(voicePath);

    const DateNumber birth = dword(r + kBirthDate);
    // A zero date means that none was entered; the warning flag and the days before are then
    // dropped with it.
    if (birth != 0) {
        CDateNaissance date;
        date.type = CDateNaissance::Birth;
        date.date = birth;
        date.warnFlag = (flags & WarnBirthDate) ? 1 : 0;
        date.daysBefore = word(r + kDaysBefore);
        c.dates.append(date);
    }
    const DateNumber alarmDate = dword(r + kAlarmDate);
    // An alarm needs both its flag and a date; a date left behind with the flag off is ignored.
    if ((flags & AlarmActive) && alarmDate != 0)
        c.alarms.append(CAlarme{alarmDate, field(r, kAlarmReason)});

    if (!address.isEmpty()) {
        CAdresse a;
        a.type = CAdresse::Postal;
        a.firstLine = c.firstName.isEmpty() ? c.name : c.name + u' ' + c.firstName;
        a.text = text(address);
        a.envelopeFormat = field(r, kEnvelope);
        a.printFlag = c.printFlag;
        c.addresses.append(a);
    }
    if (!dossier.isEmpty())
        c.dossier = text(dossier);
    if (!notes.isEmpty())
        c.notes = text(notes);

    const QString sharedZone = field(r, kSharedZone);
    for (int k = 0; k < 3; ++k) {
        const QString number = field(r, kPhoneNumber[k]);
        // An empty number skips the annotation and zone of that slot as well. k goes on counting
        // slots, so the third phone keeps its own fields and flag bit even when the second is
        // empty.
        if (number.isEmpty())
            continue;
        CTelephone t;
        t.number = number;
        t.annotation = field(r, kPhoneAnnotation[k]);
        const QString ownZone = field(r, kPhoneZone[k]);
        t.zone = ownZone.isEmpty() ? sharedZone : ownZone;
        t.numberingRule = (flags & (Phone1AsEntered << k)) ? CTelephone::AsEntered : CTelephone::Automatic;
        t.printFlag = c.printFlag;
        c.phones.append(t);
    }
    return true;
}

} // namespace

QString Version10Import::categoryPhoto(int category)
{
    static const char16_t* const kPhotos[] = {
        u"", u"Homme", u"Femme", u"Société", u"Banque", u"Urgences", u"Support Technique",
        u"Ecole - Faculté", u"Organisme de Santé", u"Pharmacie", u"Médecin", u"Sport - Loisir",
        u"Organisme de Justice", u"Commerce", u"Armée", u"Assurance", u"Administration"};
    // The table has 17 entries, and the category comes straight from the file, where it can be as
    // high as 65535; a value out of range uses entry 0.
    if (category < 0 || category > 16)
        category = 0;
    return QString::fromUtf16(kPhotos[category]);
}

Version10Import::Outcome Version10Import::read(QByteArrayView bytes, int existingCount, const PhotoLoader& loadPhoto)
{
    Outcome outcome;
    if (bytes.size() < SignatureSize || bytes.first(SignatureSize) != QByteArrayView(kSignature, SignatureSize)) {
        outcome.result = Result::BadFormat;
        return outcome;
    }
    RecordReader reader(bytes.sliced(SignatureSize));
    QByteArrayView head;
    if (!reader.take(2, head)) {
        outcome.result = Result::Truncated;
        return outcome;
    }
    outcome.declared = word(head.data());
    // An empty file is accepted before the header block is asked for, so 22 bytes are enough for
    // it.
    if (outcome.declared == 0) {
        outcome.result = Result::Ok;
        return outcome;
    }
    if (outcome.declared + existingCount >= Limits::MaxContacts) {
        outcome.result = Result::TooMany;
        return outcome;
    }
    QByteArrayView headerBlock;
    // The content of this block is not used; taking it moves the reader to the first record.
    if (!reader.take(HeaderBlockSize, headerBlock)) {
        outcome.result = Result::Truncated;
        return outcome;
    }
    // The count is just what the file claims, so the reservation is also capped by the records
    // that could fit: 5120 bytes declaring 9000 contacts reserve 5120 / 1024 = 5.
    outcome.contacts.reserve(qMin<qsizetype>(outcome.declared, bytes.size() / RecordSize));
    for (int i = 0; i < outcome.declared; ++i) {
        CAbonne contact;
        if (!reader.readRecord(contact, loadPhoto)) {
            outcome.result = Result::Truncated;
            return outcome;
        }
        outcome.contacts.append(std::move(contact));
    }
    outcome.result = Result::Ok;
    return outcome;
}

Version10Import::Outcome Version10Import::importFile(ContactDocument& document, const QString& path,
                                                     quint64 listsMask, const PhotoLoader& loadPhoto)
{
    const WholeFile::Result file = WholeFile::read(path, MaxFileSize);
    // A default Outcome already carries CannotOpen.
    if (!file.ok())
        return {};
    Outcome outcome = read(file.bytes, static_cast<int>(document.contacts.size()), loadPhoto);
    if (outcome.result == Result::Ok || outcome.result == Result::Truncated) {
        // The mask is set before the insertion, so the contacts enter the document with their
        // lists in place.
        for (CAbonne& contact : outcome.contacts)
            contact.listsMask = listsMask;
        document.insertContacts(outcome.contacts);
    }
    return outcome;
}

int Version10Import::messageId(Result result)
{
    switch (result) {
    case Result::Ok: return 0;
    case Result::CannotOpen: return 1028;
    case Result::BadFormat: return 1029;
    case Result::TooMany: return 1025;
    case Result::Truncated: return 1028;
    }
    return 1028;
}
