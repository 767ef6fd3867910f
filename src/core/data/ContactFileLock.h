#pragma once

#include <QString>

#include <memory>

class QLockFile;

// The lock of one contact file: a lock file beside it (".NAME.lock", QLockFile), so that two
// programs (the window, zorvik-cli runs, a sync) do not update the file at once. A command that
// reads a file, changes it and writes it back holds the lock from before the read until after
// the write; a save takes it for its own duration in any case. Within one process the lock is
// shared: taking it again while it is held succeeds at once and counts.
class ContactFileLock
{
public:
    enum class Status {
        Locked,  // this object holds the lock
        Busy,    // another program held it for the whole wait
        NoLock,  // the lock file cannot be made (a folder one may not write): nothing is held,
                 // and the caller goes on unlocked, as for a file on read-only media
    };

    // How long a save waits for another program's save: one save, even of a large file, is
    // over in a few seconds.
    static constexpr int SaveWaitMs = 20000;

    explicit ContactFileLock(const QString& contactFile);
    ~ContactFileLock(); // releases what acquire() took
    ContactFileLock(const ContactFileLock&) = delete;
    ContactFileLock& operator=(const ContactFileLock&) = delete;

    // Waits up to timeoutMs (0: only tries) for the lock.
    Status acquire(int timeoutMs);
    void release();
    bool isLocked() const { return m_held; }

    // The lock file's path for a contact file.
    static QString lockPathFor(const QString& contactFile);

private:
    QString m_lockPath;
    bool m_held = false;
};
