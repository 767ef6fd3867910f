#include "text/WholeFile.h"

#include <QFile>

#if defined(Q_OS_UNIX)
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

constexpr qint64 Step = 64 * 1024;

// Appends what is left of the file in steps, up to one byte past the limit. False on a read error.
// readSome(to, n) reads at most n bytes: their number, 0 at the end, negative on an error.
template <typename ReadSome>
bool readRest(ReadSome& readSome, QByteArray& bytes, qint64 maxSize)
{
    for (;;) {
        const qint64 room = maxSize + 1 - bytes.size();
        if (room <= 0)
            return true;
        const qsizetype before = bytes.size();
        const qint64 want = qMin(Step, room);
        bytes.resize(before + want);
        const qint64 got = readSome(bytes.data() + before, want);
        if (got < 0) {
            bytes.resize(before);
            return false;
        }
        bytes.resize(before + got);
        if (got == 0)
            return true;
    }
}

// A file of known size: exactly that size read in place, then on to its end if it grew since its
// size was taken (or reports none, as the files of /proc do). False on a read error.
template <typename ReadSome>
bool readSized(ReadSome& readSome, qint64 size, QByteArray& bytes, qint64 maxSize)
{
    bytes.resize(size);
    qint64 done = 0;
    while (done < size) {
        const qint64 got = readSome(bytes.data() + done, size - done);
        if (got < 0)
            return false;
        if (got == 0)
            break;
        done += got;
    }
    bytes.resize(done);
    char probe = 0;
    const qint64 got = readSome(&probe, 1);
    if (got < 0)
        return false;
    if (got == 1) {
        bytes.append(probe);
        return readRest(readSome, bytes, maxSize);
    }
    return true;
}

WholeFile::Result finished(bool readOk, QByteArray&& bytes, qint64 maxSize)
{
    WholeFile::Result result;
    if (!readOk)
        result.status = WholeFile::Status::ReadError;
    else if (bytes.size() > maxSize)
        result.status = WholeFile::Status::TooLarge;
    else {
        result.status = WholeFile::Status::Ok;
        result.bytes = std::move(bytes);
    }
    return result;
}

WholeFile::Result failed(WholeFile::Status status)
{
    WholeFile::Result result;
    result.status = status;
    return result;
}

#if defined(Q_OS_UNIX)
// A file opened for reading by its descriptor, closed with this.
class OpenFile
{
public:
    explicit OpenFile(const QString& path)
    {
        const QByteArray name = QFile::encodeName(path);
        do {
            m_fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
        } while (m_fd < 0 && errno == EINTR);
    }
    ~OpenFile()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;

    bool isOpen() const { return m_fd >= 0; }
    bool status(struct stat& status) const { return ::fstat(m_fd, &status) == 0; }
    // At most n bytes: their number, 0 at the end, negative on an error.
    qint64 read(char* to, qint64 n) const
    {
        for (;;) {
            const ssize_t got = ::read(m_fd, to, size_t(n));
            if (got >= 0 || errno != EINTR)
                return got;
        }
    }

private:
    int m_fd = -1;
};

// An import of thousands of one-card files reads each with an open, one status query, the reads
// and a close, without the checks a QFile makes around them.
WholeFile::Result readDescriptor(const QString& path, qint64 maxSize)
{
    const OpenFile file(path);
    if (!file.isOpen())
        return failed(WholeFile::Status::CannotOpen);
    struct stat status{};
    if (!file.status(status) || S_ISDIR(status.st_mode))
        return failed(WholeFile::Status::CannotOpen);
    auto readSome = [&file](char* to, qint64 n) { return file.read(to, n); };
    QByteArray bytes;
    bool readOk;
    if (S_ISREG(status.st_mode)) {
        if (status.st_size > maxSize)
            return failed(WholeFile::Status::TooLarge);
        readOk = readSized(readSome, qint64(status.st_size), bytes, maxSize);
    } else {
        // A device or a pipe has no size: it is read in steps up to the limit.
        readOk = readRest(readSome, bytes, maxSize);
    }
    return finished(readOk, std::move(bytes), maxSize);
}
#endif

} // namespace

WholeFile::Result WholeFile::read(const QString& path, qint64 maxSize)
{
    if (path.isEmpty())
        return failed(WholeFile::Status::CannotOpen);
#if defined(Q_OS_UNIX)
    // Qt's resource paths (":/...") are read through QFile, every other path directly.
    if (!path.startsWith(u':'))
        return readDescriptor(path, maxSize);
#endif
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return failed(WholeFile::Status::CannotOpen);
    auto readSome = [&file](char* to, qint64 n) { return file.read(to, n); };
    QByteArray bytes;
    bool readOk;
    if (file.isSequential()) {
        readOk = readRest(readSome, bytes, maxSize);
    } else {
        const qint64 size = file.size();
        if (size > maxSize)
            return failed(WholeFile::Status::TooLarge);
        readOk = readSized(readSome, size, bytes, maxSize);
    }
    return finished(readOk && file.error() == QFileDevice::NoError, std::move(bytes), maxSize);
}

