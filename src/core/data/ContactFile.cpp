/*
 * Turns whole contact files into documents and back. Reading identifies the version from the
 * header, obtains a country table if the version needs one, then reads the lists and the contacts.
 * Writing puts the current format together in memory, and saveChecked passes it to SafeSave under
 * a file lock. The document's stamp links the two directions: load records the state of the file,
 * and save has it compared before replacing that file.
 */
#include "data/ContactFile.h"

#include "data/ArchiveReader.h"
#include "data/ArchiveWriter.h"
#include "data/ContactFileLock.h"
#include "data/FileVersion.h"
#include "data/SafeSave.h"
#include "text/WholeFile.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace {

// An empty name takes one length byte and the bit takes eight, so a list needs at least 9 bytes.
constexpr qsizetype kMinListSize = 1 + 4 + 4;

// Version 0 stands for an unrecognized header; it lies below V20, so read answers BadFormat.
struct Header
{
    int version = 0;
};

// Two header forms exist: the current magic is followed by a version number, while each older
// magic implies its version and has no number after it.
Header readHeader(ArchiveReader& ar)
{
    static const struct
    {
        const char* magic;
        int version;
    } kMagics[] = {{"ZORVIK2.9 - Nordalune Software System - ZKA", FileVersion::V29},
                   {"ZORVIK2.4 - Nordalune Software System - ZKA", FileVersion::V24},
                   {"ZORVIK2.1 - Nordalune Software System - ZKA", FileVersion::V21},
                   {"ZORVIK2.0 - Nordalune Software System - ZKA", FileVersion::V20}};
    const QString magic = ar.readString();
    if (!ar.ok())
        return {};
    if (magic == QLatin1StringView(ContactFile::Magic)) {
        // Read as signed, so a number above 0x7FFFFFFF turns negative and is refused with those
        // below V20.
        const auto v = static_cast<qint32>(ar.readDword());
        return {ar.ok() && v >= FileVersion::V20 ? v : 0};
    }
    for (const auto& entry : kMagics) {
        if (magic == QLatin1StringView(entry.magic))
            return {entry.version};
    }
    return {};
}

bool readLists(ArchiveReader& ar, QList<CListe>& lists)
{
    const quint32 listCount = ar.readDword();
    if (!ar.expect(listCount, kMinListSize))
        return false;
    lists.reserve(listCount);
    for (quint32 i = 0; i < listCount; ++i) {
        CListe list;
        if (!list.Serialize(ar))
            return false;
        lists.append(std::move(list));
    }
    return true;
}

// Reads the number of contacts and makes room for them; the reader fails on a number the bytes
// left cannot hold.
quint32 reserveContacts(ArchiveReader& ar, QList<CAbonne>& contacts)
{
    const quint32 contactCount = ar.readDword();
    // 0 is returned both for a refused count and for a file without contacts, so the caller has to
    // ask ar.ok() to tell them apart.
    if (!ar.expect(contactCount, CAbonne::MinStoredSize))
        return 0;
    contacts.reserve(contactCount);
    return contactCount;
}

// About the bytes a contact takes in the file, so that a save fills one block instead of
// growing it step by step; texts are counted one byte a character, as the code page writes them.
qsizetype storedSize(const CAbonne& c)
{
    // Three bytes cover the length prefix of a text up to 65533 characters: 300 characters take
    // FF, a word and 300 bytes, 303 in all. Longer or wide texts take more, and the buffer then
    // simply grows.
    const auto text = [](const QString& s) { return 3 + s.size(); };
    qsizetype size = CAbonne::MinStoredSize + text(c.civility) + text(c.name) + text(c.firstName) + text(c.annotation)
        + text(c.profession) + text(c.company) + text(c.service) + text(c.defaultPhoto) + text(c.notes)
        + text(c.dossier) + c.photo.dib().size() + 16 + c.voice.size();
    for (const CTelephone& p : c.phones)
        size += 32 + text(p.number) + text(p.zone) + text(p.annotation);
    for (const CAdresse& a : c.addresses)
        size += 32 + text(a.firstLine) + text(a.text) + text(a.annotation) + text(a.envelopeFormat);
    for (const CDateNaissance& d : c.dates)
        size += 24 + text(d.annotation);
    for (const CAlarme& a : c.alarms)
        size += 12 + text(a.reason);
    for (const CSecurite& k : c.keys)
        size += text(k.secret) + text(k.title);
    return size;
}

} // namespace

// Reads no further than the header; 0 means the bytes are not a known contact file.
int ContactFile::version(QByteArrayView bytes)
{
    ArchiveReader ar(bytes);
    return readHeader(ar).version;
}

ContactFile::Result ContactFile::read(QByteArrayView bytes, ContactDocument& document,
                                      const ConversionProvider& conversion)
{
    ArchiveReader ar(bytes);
    const int version = readHeader(ar).version;
    if (version < FileVersion::V20)
        return Result::BadFormat;
    ar.shareRepeatedStrings();

    // The provider is called for older files alone, as they name countries where current ones hold
    // numbers. Without a table each country would silently become 0, so reading stops instead.
    std::optional<CountryConversion> countries;
    if (version < FileVersion::Current) {
        if (conversion)
            countries = conversion();
        if (!countries)
            return Result::OldCountriesMissing;
    }
    const CountryConversion* table = countries ? &*countries : nullptr;

    // Everything is read into local arrays first, so a damaged file leaves the caller's document
    // as it was.
    QList<CListe> lists;
    QList<CAbonne> contacts;
    if (!readLists(ar, lists))
        return Result::Damaged;
    const quint32 contactCount = reserveContacts(ar, contacts);
    // Without this test a refused count would pass for a file with no contacts.
    if (!ar.ok())
        return Result::Damaged;
    // Each contact is read in its place in the array, not moved there afterwards.
    for (quint32 i = 0; i < contactCount; ++i) {
        if (!contacts.emplace_back().Serialize(ar, version, table))
            return Result::Damaged;
    }
    if (!ar.ok())
        return Result::Damaged;

    // Lists and contacts are replaced together, once nothing can fail any more. The path,
    // displayName, modified flag and stamp are left to the caller.
    document.lists = std::move(lists);
    document.contacts = std::move(contacts);
    return Result::Ok;
}

ContactFile::Result ContactFile::load(const QString& path, ContactDocument& document,
                                      const ConversionProvider& conversion)
{
    // Taken before reading: a change while the file is read shows at the next save.
    FileStamp stamp = FileStamp::of(path);
    const WholeFile::Result file = WholeFile::read(path, MaxFileSize);
    if (!file.ok())
        return Result::CannotOpen;
    const Result result = read(file.view(), document, conversion);
    // A failed read keeps the old stamp, which still belongs to the contents the document holds.
    if (result == Result::Ok)
        document.stamp = std::move(stamp);
    return result;
}

QByteArray ContactFile::write(const ContactDocument& document)
{
    qsizetype estimate = 256;
    // Twelve bytes are enough for a short name's prefix, at most 3, and the 8 bytes of the bit.
    for (const CListe& list : document.lists)
        estimate += 12 + list.name.size();
    for (const CAbonne& contact : document.contacts)
        estimate += storedSize(contact);
    ArchiveWriter ar;
    ar.reserve(estimate);
    ar.writeString(QString::fromLatin1(Magic));
    // The version is Current whatever file the document came from, so saving an old file converts
    // it.
    ar.writeDword(FileVersion::Current);
    ar.writeDword(static_cast<quint32>(document.lists.size()));
    for (const CListe& list : document.lists)
        list.Serialize(ar);
    ar.writeDword(static_cast<quint32>(document.contacts.size()));
    for (const CAbonne& contact : document.contacts)
        contact.Serialize(ar);
    return ar.take();
}

namespace {

// Common path of save and overwrite. The size is checked before the lock is requested, so a
// document that is too large neither waits nor touches the disk. With checkStamp false, a file
// changed since it was read is replaced without a ChangedOnDisk answer.
ContactFile::Result saveChecked(const QString& path, const ContactDocument& document, bool checkStamp,
                                FileStamp* newStamp)
{
    using Result = ContactFile::Result;
    if (path.isEmpty())
        return Result::CannotWrite;
    // Photos and voices are written as they are held: when they alone pass the limit, the file
    // is refused without first being put together in memory.
    qint64 blocks = 0;
    for (const CAbonne& contact : document.contacts)
        blocks += contact.photo.dib().size() + contact.voice.size();
    if (blocks > ContactFile::MaxFileSize)
        return Result::TooLarge;
    const QByteArray bytes = ContactFile::write(document);
    SafeSave::Checks checks;
    checks.maxSize = ContactFile::MaxFileSize;
    // The blocks passed on their own, but texts and sub-items can still take the whole over the
    // limit.
    if (bytes.size() > checks.maxSize)
        return Result::TooLarge;
    ContactFileLock lock(path);
    // Busy alone stops the save; any other outcome of acquire lets it go on.
    if (lock.acquire(ContactFileLock::SaveWaitMs) == ContactFileLock::Status::Busy)
        return Result::Busy;
    // The stamp says something about the target only if it was taken from that same path. A
    // document opened from one file and saved under another name has nothing to compare, so no
    // expected state is passed.
    const bool readHere = document.stamp.isTaken() && document.stamp.path == QFileInfo(path).absoluteFilePath();
    if (checkStamp && readHere) {
        checks.expected = document.stamp;
    } else if (readHere && !document.stamp.link && FileStamp::of(path).link) {
        // Overwriting replaces the file that was opened: a link put in its place since is removed,
        // never followed, so that its target is not written over with contact data.
        if (!QFile::remove(path))
            return Result::CannotWrite;
    }
    switch (SafeSave::save(path, bytes, checks)) {
    case SafeSave::Status::Ok: break;
    case SafeSave::Status::ChangedOnDisk: return Result::ChangedOnDisk;
    case SafeSave::Status::TooLarge: return Result::TooLarge;
    default: return Result::CannotWrite;
    }
    // The document is const here, so the caller has to store this stamp in it; otherwise the next
    // save would compare the file with its state before this one.
    if (newStamp)
        *newStamp = FileStamp::of(path);
    return Result::Ok;
}

} // namespace

ContactFile::Result ContactFile::save(const QString& path, const ContactDocument& document, FileStamp* newStamp)
{
    return saveChecked(path, document, true, newStamp);
}

ContactFile::Result ContactFile::overwrite(const QString& path, const ContactDocument& document, FileStamp* newStamp)
{
    return saveChecked(path, document, false, newStamp);
}

int ContactFile::messageId(Result result)
{
    // Damaged shares its text with CannotOpen, and 0 means there is nothing to show. With no
    // default case, a compiler can warn when a new Result is not handled; the last return covers
    // values outside the enumeration.
    switch (result) {
    case Result::Ok: return 0;
    case Result::CannotOpen: return 1028;
    case Result::BadFormat: return 1029;
    case Result::OldCountriesMissing: return 1154;
    case Result::Damaged: return 1028;
    case Result::CannotWrite: return 1022;
    case Result::TooLarge: return 21640;
    case Result::ChangedOnDisk: return 21645;
    case Result::Busy: return 21646;
    }
    return 1028;
}
