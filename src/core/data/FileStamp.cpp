#include "data/FileStamp.h"

#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

namespace {

qint64 nanoseconds(const struct timespec& t)
{
    return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
}

} // namespace

FileStamp FileStamp::of(const QString& path)
{
    FileStamp stamp;
    if (path.isEmpty())
        return stamp;
    stamp.path = QFileInfo(path).absoluteFilePath();
    const QByteArray native = QFile::encodeName(stamp.path);
    struct stat status{};
    if (::lstat(native.constData(), &status) != 0)
        return stamp;
    stamp.link = S_ISLNK(status.st_mode);
    if (stamp.link && ::stat(native.constData(), &status) != 0)
        return stamp; // a dangling link: it exists, as a link, but names no file
    stamp.exists = true;
    stamp.device = quint64(status.st_dev);
    stamp.inode = quint64(status.st_ino);
    stamp.size = qint64(status.st_size);
    stamp.modifiedNs = nanoseconds(status.st_mtim);
    stamp.changedNs = nanoseconds(status.st_ctim);
    return stamp;
}

bool FileStamp::stillCurrent() const
{
    if (!isTaken())
        return true;
    const FileStamp now = of(path);
    // A file removed since holds nothing a save could overwrite; a link in its place does.
    if (!now.exists && !now.link)
        return true;
    return now == *this;
}
