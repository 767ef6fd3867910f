/*
 * Reads another contact file from memory and appends its contacts to an open document in a single
 * step at the end. The bytes are consumed strictly in file order: header, lists, contact count,
 * contacts. Each check returns before the document is touched, so a refused file leaves it as it
 * was.
 */
#include "document/ContactFileInclusion.h"

#include "data/ArchiveReader.h"
#include "data/ContactDocument.h"
#include "data/FileVersion.h"
#include "data/Limits.h"
#include "text/WholeFile.h"

#include <QFile>

namespace {

constexpr qsizetype kMinListSize = 1 + 4 + 4;

} // namespace

ContactFileInclusion::Outcome ContactFileInclusion::include(ContactDocument& document, QByteArrayView bytes,
                                                            quint64 listsMask,
                                                            const ContactFile::ConversionProvider& conversion)
{
    const int version = ContactFile::version(bytes);
    if (version < FileVersion::V20)
        return {Result::BadFormat, 0};

    // version() worked on the raw bytes, so this reader still has to step over the header.
    ArchiveReader ar(bytes);
    if (ar.readString() == QLatin1StringView(ContactFile::Magic))
        ar.readDword();

    std::optional<CountryConversion> countries;
    // Only an old file needs the table; without a provider, or when the provider returns nothing,
    // the file is refused.
    if (version < FileVersion::Current) {
        if (conversion)
            countries = conversion();
        if (!countries)
            return {Result::OldCountriesMissing, 0};
    }
    const CountryConversion* table = countries ? &*countries : nullptr;

    const quint32 listCount = ar.readDword();
    if (!ar.expect(listCount, kMinListSize))
        return {Result::Damaged, 0};
    for (quint32 i = 0; i < listCount; ++i) {
        // The lists are decoded although they are dropped, because that moves the reader on to the
        // contacts.
        CListe discarded;
        if (!discarded.Serialize(ar))
            return {Result::Damaged, 0};
    }

    const quint32 count = ar.readDword();
    if (!ar.ok())
        return {Result::Damaged, 0};
    // The sum is taken in 64 bits: a count of 4294967295 plus one contact gives 4294967296, not 0.
    // Landing exactly on the limit is refused too.
    if (quint64(count) + quint64(document.contacts.size()) >= quint64(Limits::MaxContacts))
        return {Result::TooMany, 0};
    if (!ar.expect(count, CAbonne::MinStoredSize))
        return {Result::Damaged, 0};

    QList<CAbonne> added;
    added.reserve(count);
    for (quint32 i = 0; i < count; ++i) {
        CAbonne contact;
        if (!contact.Serialize(ar, version, table))
            return {Result::Damaged, 0};
        // Replaces the mask read from the file, whose lists were dropped above.
        contact.listsMask = listsMask;
        added.append(std::move(contact));
    }
    document.insertContacts(std::move(added));
    return {Result::Ok, static_cast<int>(count)};
}

ContactFileInclusion::Outcome ContactFileInclusion::includeFile(ContactDocument& document, const QString& path,
                                                                quint64 listsMask,
                                                                const ContactFile::ConversionProvider& conversion)
{
    const WholeFile::Result file = WholeFile::read(path, ContactFile::MaxFileSize);
    if (!file.ok())
        return {Result::CannotOpen, 0};
    return include(document, file.bytes, listsMask, conversion);
}

int ContactFileInclusion::messageId(Result result)
{
    switch (result) {
    case Result::Ok: return 0;
    case Result::CannotOpen: return 1028;
    case Result::BadFormat: return 1029;
    case Result::OldCountriesMissing: return 1154;
    case Result::TooMany: return 1025;
    case Result::Damaged: return 1028;
    }
    return 1028;
}
