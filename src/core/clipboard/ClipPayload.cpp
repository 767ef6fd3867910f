/*
 * Turns lists of contacts and sub-items into clipboard blocks and back. A block is a 32-bit count,
 * the records one after another, and a closing zero byte. One pair of templates handles the
 * framing for all five types, while each record type serialises itself. Reading is all or nothing:
 * the caller gets the complete list or nullopt.
 */
#include "clipboard/ClipPayload.h"

#include "data/ArchiveReader.h"
#include "data/ArchiveWriter.h"
#include "data/FileVersion.h"

namespace {

// The smallest stored size of each record: a count larger than the bytes present can hold is
// refused before anything is reserved for it.
constexpr qsizetype kMinPhoneSize = 2 + 1 + 4 + 1 + 1 + 1 + 4 + 2 + 2;
// These sums must not exceed what the smallest real record takes, or valid blocks would be
// refused. Here the fields add up to 21 bytes.
constexpr qsizetype kMinAddressSize = 2 + 1 + 1 + 4 + 1 + 1 + 1 + 4 + 2 + 2 + 2;
constexpr qsizetype kMinDateSize = 2 + 4 + 2 + 2 + 1 + 1 + 2 + 2;
constexpr qsizetype kMinAlarmSize = 4 + 1 + 1 + 4;

template <typename Item>
QByteArray writeBlock(const QList<Item>& items)
{
    ArchiveWriter ar;
    ar.writeDword(static_cast<quint32>(items.size()));
    for (const Item& item : items)
        item.Serialize(ar);
    ar.writeByte(0);
    return ar.take();
}

// An empty list and a failure stay distinct: a count of 0 returns an empty list. Bytes after the
// last record, such as the closing zero, are not examined.
template <typename Item, typename ReadOne>
std::optional<QList<Item>> readBlock(QByteArrayView block, qsizetype minSize, ReadOne readOne)
{
    ArchiveReader ar(block);
    const quint32 n = ar.readDword();
    // This must come before reserve, because the count is unverified input. A block claiming 1000
    // alarms at 10 bytes each would need at least 10000 bytes of records.
    if (!ar.ok() || !ar.expect(n, minSize))
        return std::nullopt;
    QList<Item> items;
    items.reserve(n);
    for (quint32 i = 0; i < n; ++i) {
        Item item;
        // Both the record's own verdict and the reader's state are checked, and one failure
        // discards the items already read.
        if (!readOne(ar, item) || !ar.ok())
            return std::nullopt;
        items.append(std::move(item));
    }
    return items;
}

} // namespace

namespace ClipPayload {

QByteArray write(const QList<CAbonne>& contacts) { return writeBlock(contacts); }
QByteArray write(const QList<CAdresse>& addresses) { return writeBlock(addresses); }
QByteArray write(const QList<CTelephone>& phones) { return writeBlock(phones); }
QByteArray write(const QList<CDateNaissance>& dates) { return writeBlock(dates); }
QByteArray write(const QList<CAlarme>& alarms) { return writeBlock(alarms); }

// Reads the leading number only and does not compare it with the bytes that follow, so it is a
// claim until readContacts succeeds.
std::optional<quint32> count(QByteArrayView block)
{
    ArchiveReader ar(block);
    const quint32 n = ar.readDword();
    if (!ar.ok())
        return std::nullopt;
    return n;
}

std::optional<QList<CAbonne>> readContacts(QByteArrayView block)
{
    // The block stores no version number, so records are read in the current layout.
    return readBlock<CAbonne>(block, CAbonne::MinStoredSize, [](ArchiveReader& ar, CAbonne& c) {
        return c.Serialize(ar, FileVersion::Current, nullptr);
    });
}

std::optional<QList<CAdresse>> readAddresses(QByteArrayView block)
{
    return readBlock<CAdresse>(block, kMinAddressSize, [](ArchiveReader& ar, CAdresse& a) {
        return a.Serialize(ar, FileVersion::Current, nullptr);
    });
}

std::optional<QList<CTelephone>> readPhones(QByteArrayView block)
{
    return readBlock<CTelephone>(block, kMinPhoneSize, [](ArchiveReader& ar, CTelephone& t) {
        return t.Serialize(ar, FileVersion::Current, nullptr);
    });
}

std::optional<QList<CDateNaissance>> readDates(QByteArrayView block)
{
    return readBlock<CDateNaissance>(block, kMinDateSize,
                                     [](ArchiveReader& ar, CDateNaissance& d) { return d.Serialize(ar); });
}

std::optional<QList<CAlarme>> readAlarms(QByteArrayView block)
{
    return readBlock<CAlarme>(block, kMinAlarmSize, [](ArchiveReader& ar, CAlarme& a) { return a.Serialize(ar); });
}

} // namespace ClipPayload
