#include "text/WholeFile.h"

#include "text/LargeBlock.h"

#include <QFile>

namespace {

constexpr qint64 Step = 64 * 1024;

// Appends what is left of the file in steps, up to one byte past the limit. False on a read error.
bool readRest(QFile& file, QByteArray& bytes, qint64 maxSize)
{
    for (;;) {
        const qint64 room = maxSize + 1 - bytes.size();
        if (room <= 0)
            return true;
        const qsizetype before = bytes.size();
        const qint64 want = qMin(Step, room);
        bytes.resize(before + want);
        const qint64 got = file.read(bytes.data() + before, want);
        if (got < 0) {
            bytes.resize(before);
            return false;
        }
        bytes.resize(before + got);
        if (got == 0)
            return true;
    }
}

} // namespace

WholeFile::Result WholeFile::read(const QString& path, qint64 maxSize)
{
    Result result;
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        result.status = Status::CannotOpen;
        return result;
    }
    QByteArray bytes;
    bool readOk = true;
    if (file.isSequential()) {
        readOk = readRest(file, bytes, maxSize);
    } else {
        const qint64 size = file.size();
        if (size > maxSize) {
            result.status = Status::TooLarge;
            return result;
        }
        // Exactly the size the file has, read in place.
        bytes.resize(size);
        LargeBlock::preferLargePages(bytes.data(), bytes.size());
        qint64 done = 0;
        while (readOk && done < size) {
            const qint64 got = file.read(bytes.data() + done, size - done);
            if (got < 0)
                readOk = false;
            else if (got == 0)
                break;
            else
                done += got;
        }
        bytes.resize(done);
        // A file that grew since its size was taken (or reports none) is read on to its end.
        if (readOk) {
            char probe = 0;
            const qint64 got = file.read(&probe, 1);
            if (got < 0) {
                readOk = false;
            } else if (got == 1) {
                bytes.append(probe);
                readOk = readRest(file, bytes, maxSize);
            }
        }
    }
    if (!readOk || file.error() != QFileDevice::NoError) {
        result.status = Status::ReadError;
        return result;
    }
    if (bytes.size() > maxSize) {
        result.status = Status::TooLarge;
        return result;
    }
    result.status = Status::Ok;
    result.bytes = std::move(bytes);
    return result;
}
