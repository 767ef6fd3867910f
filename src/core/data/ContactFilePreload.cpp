#include "data/ContactFilePreload.h"

#include "data/ContactFile.h"
#include "text/LargeBlock.h"
#include "text/WholeFile.h"

#include <QDateTime>
#include <QFileInfo>

#include <condition_variable>
#include <future>
#include <memory>
#include <mutex>

namespace {

struct Stamp
{
    QString path;
    QDateTime modified;
    qint64 size = -1;

    static Stamp of(const QString& path)
    {
        const QFileInfo info(path);
        return {info.absoluteFilePath(), info.lastModified(), info.size()};
    }
    bool operator==(const Stamp&) const = default;
};

struct Preloaded
{
    Stamp stamp;
    ContactFile::Result result = ContactFile::Result::CannotOpen;
    ContactDocument document;
};

std::mutex pendingMutex;
std::future<Preloaded> pending;
// The read under way, which the thread that comes to take it helps to finish. Settled once the
// reading thread has either shared it or found nothing to share.
std::shared_ptr<ContactFile::SharedRead> reading;
bool readingSettled = false;
std::condition_variable readingChanged;

void settle(std::shared_ptr<ContactFile::SharedRead> read)
{
    {
        const std::lock_guard lock(pendingMutex);
        reading = std::move(read);
        readingSettled = true;
    }
    readingChanged.notify_all();
}

} // namespace

void ContactFilePreload::start(const QString& path)
{
    const std::lock_guard lock(pendingMutex);
    if (pending.valid() || path.isEmpty())
        return;
    readingSettled = false;
    pending = std::async(std::launch::async, [path] {
        // However this thread ends, the one that comes to take the read is not left waiting for
        // it to be shared; the file's bytes go with the last one to let go of the read.
        struct SettleAtEnd
        {
            ~SettleAtEnd() { settle(nullptr); }
        } settleAtEnd;
        // The contacts are decoded on this thread's heap, texts and lists in their thousands.
        LargeBlock::preferLargePagesForThreadHeap();
        Preloaded loaded;
        // Taken before reading: a change while the file is read shows as a different stamp later.
        loaded.stamp = Stamp::of(path);
        // What a save checks the file against (lists and contacts are all the read hands over).
        loaded.document.stamp = FileStamp::of(path);
        WholeFile::Result file = WholeFile::readLarge(path, ContactFile::MaxFileSize);
        if (!file.ok())
            return loaded;
        auto read = std::make_shared<ContactFile::SharedRead>(std::move(file));
        settle(read);
        loaded.result = read->finish(loaded.document);
        return loaded;
    });
}

std::optional<ContactDocument> ContactFilePreload::take(const QString& path)
{
    std::future<Preloaded> taken;
    std::shared_ptr<ContactFile::SharedRead> read;
    {
        std::unique_lock lock(pendingMutex);
        if (!pending.valid())
            return std::nullopt;
        taken = std::move(pending);
        readingChanged.wait(lock, [] { return readingSettled; });
        read = std::exchange(reading, nullptr);
    }
    // Rather than wait, this thread decodes its share of the contacts still to be read.
    if (read)
        read->help();
    Preloaded loaded = taken.get();
    if (loaded.result != ContactFile::Result::Ok || !(loaded.stamp == Stamp::of(path)))
        return std::nullopt;
    return std::move(loaded.document);
}
