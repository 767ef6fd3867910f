/*
 * Keeps the list of envelope formats and converts it to and from its file: a magic string, a
 * count, then one CEnveloppe record after another. load() and save() add only the disk access to
 * read() and write(), which work on bytes in memory. Failures come back as a Result, which
 * messageId() turns into a message number.
 */
#include "printing/EnvelopeFormats.h"

#include "app/DataFolder.h"
#include "app/SettingsStore.h"
#include "app/StringTable.h"
#include "data/ArchiveReader.h"
#include "data/ArchiveWriter.h"
#include "data/Collation.h"
#include "data/SafeSave.h"
#include "text/WholeFile.h"

#include <QFile>

EnvelopeFormats::Result EnvelopeFormats::load(const QString& path)
{
    const WholeFile::Result file = WholeFile::read(path, MaxFileSize);
    if (!file.ok())
        return Result::CannotOpen;
    return read(file.bytes);
}

EnvelopeFormats::Result EnvelopeFormats::read(QByteArrayView bytes)
{
    // The old list is gone even if the read fails, and after Damaged the records before the bad
    // one remain. A file that cannot be opened never gets here, so load() then leaves the list
    // alone.
    formats.clear();
    ArchiveReader ar(bytes);
    const QString magic = ar.readString();
    if (!ar.ok() || magic != QLatin1StringView(Magic))
        return Result::BadMagic;
    const quint32 count = ar.readDword();
    if (!ar.ok())
        return Result::Damaged;
    // Room only for the records the remaining bytes can hold; a larger count is read until the
    // bytes run out and reported as damaged.
    const quint64 room = static_cast<quint64>(ar.remaining() / CEnveloppe::MinStoredSize);
    formats.reserve(static_cast<qsizetype>(qMin<quint64>(count, room)));
    for (quint32 i = 0; i < count; ++i) {
        CEnveloppe format;
        if (!format.Serialize(ar))
            return Result::Damaged;
        formats.append(std::move(format));
    }
    return Result::Ok;
}

QByteArray EnvelopeFormats::write() const
{
    ArchiveWriter ar;
    ar.writeString(QString::fromLatin1(Magic));
    ar.writeDword(static_cast<quint32>(formats.size()));
    for (const CEnveloppe& format : formats)
        format.Serialize(ar);
    return ar.take();
}

EnvelopeFormats::Result EnvelopeFormats::save(const QString& path) const
{
    if (path.isEmpty())
        return Result::CannotWrite;
    // The whole file is built in memory before the saving starts; any failure counts as
    // CannotWrite.
    return SafeSave::save(path, write()) == SafeSave::Status::Ok ? Result::Ok : Result::CannotWrite;
}

QStringList EnvelopeFormats::names() const
{
    QStringList list;
    list.reserve(formats.size());
    for (const CEnveloppe& format : formats)
        list.append(format.name);
    return list;
}

int EnvelopeFormats::indexOf(const QString& name) const
{
    for (qsizetype i = 0; i < formats.size(); ++i) {
        // Case is ignored and the first match wins, since names may occur twice.
        if (formats[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return static_cast<int>(i);
    }
    return -1;
}

int EnvelopeFormats::insertSorted(const CEnveloppe& format)
{
    qsizetype at = 0;
    // Relies on the list being in collation order already. Equal names are passed over, so the new
    // one comes after them: B inserted into A, B, C lands at index 2.
    while (at < formats.size() && Collation::compare(formats[at].name, format.name) <= 0)
        ++at;
    formats.insert(at, format);
    return static_cast<int>(at);
}

int EnvelopeFormats::duplicate(int index)
{
    // A copy by value, so the original keeps its name. The index must be in range; the one
    // returned is the copy's, wherever its longer name sorts.
    CEnveloppe copy = formats.at(index);
    copy.name += StringTable::text(1076);
    return insertSorted(copy);
}

QString EnvelopeFormats::configuredPath(const SettingsStore& settings)
{
    const QString path = settings.setting(QStringLiteral("EnveloppesFile"), QString());
    // An empty setting counts as none and gives the default file in the data folder.
    return path.isEmpty() ? DataFolder::file(QString::fromLatin1(DefaultFileName)) : path;
}

int EnvelopeFormats::messageId(Result result)
{
    switch (result) {
    case Result::Ok: return 0;
    case Result::CannotOpen: return 1069;
    case Result::BadMagic: return 1070;
    case Result::Damaged: return 1030;
    case Result::CannotWrite: return 1071;
    }
    // Reached only by a value that no case names.
    return 1070;
}
