#pragma once

#include <QString>
#include <QtGlobal>

// What identifies the content of a file on disk at one moment, taken when a file is read and
// compared before it is replaced, so that a save never overwrites what someone else wrote since.
//
// Device, inode, size, modification and status-change times, without a hash of the content:
// every writer that replaces a file by renaming (ours, editors, sync tools) gives it a new inode;
// one that writes in place changes the size or the modification time; and the status-change time
// is set by the kernel at every change and cannot be set back by a program (touch can restore
// the modification time, not that one), so even an in-place change of the same size that restores
// the modification time is seen. Hashing the content would mean reading the whole file again at
// every save, up to a gigabyte, for nothing these fields miss. Changing only the permissions or
// adding a hard link also counts as a change: the user is asked once too often, nothing is lost.
struct FileStamp
{
    QString path;         // absolute, as given (links not resolved); empty: never taken
    bool exists = false;
    bool link = false;    // the path itself is a symbolic link
    quint64 device = 0;
    quint64 inode = 0;
    qint64 size = -1;
    qint64 modifiedNs = 0;
    qint64 changedNs = 0;

    // Of the file the path names now (following a link for the identity, telling whether the
    // path itself is one).
    static FileStamp of(const QString& path);

    bool isTaken() const { return !path.isEmpty(); }
    bool operator==(const FileStamp&) const = default;

    // True when the file at this stamp's path is still the one stamped: same identity and content
    // times, and no symbolic link where there was none. A file since removed counts as current:
    // writing it again overwrites nothing.
    bool stillCurrent() const;
};
