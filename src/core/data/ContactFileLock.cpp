#include "data/ContactFileLock.h"

#include <QDir>
#include <QFileInfo>
#include <QLockFile>

#include <map>
#include <mutex>

namespace {

// The locks this process holds, by lock file, with the number of holders.
struct Held
{
    std::unique_ptr<QLockFile> file;
    int holders = 0;
};

std::mutex heldMutex;
std::map<QString, Held>& held()
{
    static std::map<QString, Held> locks;
    return locks;
}

} // namespace

ContactFileLock::ContactFileLock(const QString& contactFile) : m_lockPath(lockPathFor(contactFile)) {}

ContactFileLock::~ContactFileLock()
{
    release();
}

QString ContactFileLock::lockPathFor(const QString& contactFile)
{
    const QFileInfo info(contactFile);
    return info.absoluteDir().filePath(QStringLiteral(".") + info.fileName() + QStringLiteral(".lock"));
}

ContactFileLock::Status ContactFileLock::acquire(int timeoutMs)
{
    if (m_held)
        return Status::Locked;
    const std::lock_guard guard(heldMutex);
    Held& entry = held()[m_lockPath];
    if (entry.holders > 0) {
        ++entry.holders;
        m_held = true;
        return Status::Locked;
    }
    auto file = std::make_unique<QLockFile>(m_lockPath);
    // Only a lock whose program is gone is stale: a sync may hold it for minutes.
    file->setStaleLockTime(0);
    if (file->tryLock(timeoutMs)) {
        entry.file = std::move(file);
        entry.holders = 1;
        m_held = true;
        return Status::Locked;
    }
    const QLockFile::LockError error = file->error();
    held().erase(m_lockPath);
    return error == QLockFile::LockFailedError ? Status::Busy : Status::NoLock;
}

void ContactFileLock::release()
{
    if (!m_held)
        return;
    m_held = false;
    const std::lock_guard guard(heldMutex);
    auto it = held().find(m_lockPath);
    if (it == held().end())
        return;
    if (--it->second.holders == 0)
        held().erase(it); // unlocks and removes the lock file
}
