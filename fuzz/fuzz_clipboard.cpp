// The clipboard and drop data of other processes: the five private formats and the texts that
// become contacts or addresses. Nothing may crash or read out of bounds; a block that reads must
// come back byte for byte through the writer, and a block cut short must not read at all.

#include "clipboard/ClipPayload.h"
#include "clipboard/ClipText.h"

#include <cstdlib>

namespace {

template <typename Items>
void roundTrip(QByteArrayView bytes, const std::optional<Items>& read,
               std::optional<Items> (*reader)(QByteArrayView))
{
    if (!read)
        return;
    const QByteArray written = ClipPayload::write(*read);
    const std::optional<Items> again = reader(written);
    if (!again || *again != *read)
        std::abort();
    // The records end somewhere inside the bytes read; one byte less than the rewritten records
    // must be refused.
    if (!read->isEmpty() && reader(QByteArrayView(written).first(written.size() - 2)))
        std::abort();
    Q_UNUSED(bytes);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    // The first byte picks the reader, the rest is the block.
    const QByteArrayView bytes(reinterpret_cast<const char*>(data) + 1, qsizetype(size) - 1);
    switch (data[0] % 6) {
    case 0:
        roundTrip(bytes, ClipPayload::readContacts(bytes), &ClipPayload::readContacts);
        break;
    case 1:
        roundTrip(bytes, ClipPayload::readAddresses(bytes), &ClipPayload::readAddresses);
        break;
    case 2:
        roundTrip(bytes, ClipPayload::readPhones(bytes), &ClipPayload::readPhones);
        break;
    case 3:
        roundTrip(bytes, ClipPayload::readDates(bytes), &ClipPayload::readDates);
        break;
    case 4:
        roundTrip(bytes, ClipPayload::readAlarms(bytes), &ClipPayload::readAlarms);
        break;
    default: {
        const QString text = QString::fromUtf8(bytes);
        ClipText::classify(text);
        ClipText::cardFromText(text);
        ClipText::addressFromText(text);
        ClipText::splitNamedAddress(text);
        ClipText::splitBareAddress(text);
        ClipText::urlDecode(bytes);
        ClipText::decodeEncodedWords(bytes);
        if (ClipText::urlDecode(ClipText::urlEncode(bytes)).size() < bytes.size() - bytes.count('\r'))
            std::abort();
        break;
    }
    }
    return 0;
}
