#include "data/ContactFilePreload.h"

#include "data/ContactFile.h"

#include <QDateTime>
#include <QFileInfo>

#include <future>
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

} // namespace

void ContactFilePreload::start(const QString& path)
{
    const std::lock_guard lock(pendingMutex);
    if (pending.valid() || path.isEmpty())
        return;
    pending = std::async(std::launch::async, [path] {
        Preloaded loaded;
        // Taken before reading: a change while the file is read shows as a different stamp later.
        loaded.stamp = Stamp::of(path);
        loaded.result = ContactFile::load(path, loaded.document);
        return loaded;
    });
}

std::optional<ContactDocument> ContactFilePreload::take(const QString& path)
{
    std::future<Preloaded> taken;
    {
        const std::lock_guard lock(pendingMutex);
        if (!pending.valid())
            return std::nullopt;
        taken = std::move(pending);
    }
    Preloaded loaded = taken.get();
    if (loaded.result != ContactFile::Result::Ok || !(loaded.stamp == Stamp::of(path)))
        return std::nullopt;
    return std::move(loaded.document);
}
