#include "data/SafeSave.h"

#include <QByteArray>

namespace {

// Big enough that a writer of many small pieces makes few system calls, small enough to stay
// out of the way beside the bytes it writes.
constexpr qsizetype kBufferSize = 64 * 1024;

} // namespace

// A write-only device in front of the unbuffered save file: collects small writes, writes large
// ones through, and remembers the first failure so that nothing written after it counts.
class SafeSave::Buffer : public QIODevice
{
public:
    explicit Buffer(SafeSave& save) : m_save(save) { m_pending.reserve(kBufferSize); }

    bool flushPending()
    {
        if (m_pending.isEmpty())
            return !m_failed;
        const bool ok = writeThrough(m_pending);
        m_pending.clear();
        return ok;
    }
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 len) override
    {
        if (m_failed)
            return -1;
        if (m_save.m_maxSize >= 0 && m_save.m_written + len > m_save.m_maxSize) {
            m_failed = true;
            m_save.fail(Status::TooLarge, QStringLiteral("the file would be larger than its reader accepts"));
            return -1;
        }
        m_save.m_written += len;
        if (m_pending.size() + len > kBufferSize) {
            if (!flushPending())
                return -1;
        }
        if (len >= kBufferSize) {
            if (!writeThrough(QByteArrayView(data, len)))
                return -1;
        } else {
            m_pending.append(data, len);
        }
        return len;
    }

private:
    bool writeThrough(QByteArrayView bytes)
    {
        if (m_failed)
            return false;
        if (m_save.m_file.write(bytes.data(), bytes.size()) != bytes.size()) {
            m_failed = true;
            m_save.fail(Status::WriteFailed, m_save.m_file.errorString());
            return false;
        }
        return true;
    }

    SafeSave& m_save;
    QByteArray m_pending;
    bool m_failed = false;
};

SafeSave::SafeSave(const QString& path) : m_file(path)
{
    // Never write the file itself in place, whatever its folder allows: that is what loses the
    // old content when the disk is full.
    m_file.setDirectWriteFallback(false);
}

SafeSave::~SafeSave()
{
    if (m_open)
        cancel();
}

bool SafeSave::open()
{
    if (m_file.fileName().isEmpty() || !m_file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        fail(Status::CannotCreate, m_file.errorString());
        return false;
    }
    m_buffer = std::make_unique<Buffer>(*this);
    m_buffer->open(QIODevice::WriteOnly);
    m_open = true;
    m_status = Status::Ok;
    m_written = 0;
    return true;
}

QIODevice& SafeSave::device()
{
    if (!m_buffer) // not open: a device that refuses every write
        m_buffer = std::make_unique<Buffer>(*this);
    return *m_buffer;
}

bool SafeSave::write(QByteArrayView bytes)
{
    return m_open && device().write(bytes.data(), bytes.size()) == bytes.size();
}

bool SafeSave::commit()
{
    if (!m_open) {
        if (m_status == Status::Ok)
            fail(Status::CannotCreate, QStringLiteral("not open"));
        return false;
    }
    if (!m_buffer->flushPending() || m_status != Status::Ok) {
        const Status failure = m_status == Status::Ok ? Status::WriteFailed : m_status;
        cancel();
        m_status = failure;
        return false;
    }
    if (m_expected.isTaken() && !m_expected.stillCurrent()) {
        m_file.cancelWriting();
        m_file.commit(); // removes the temporary file
        m_open = false;
        m_buffer->close();
        fail(Status::ChangedOnDisk, QStringLiteral("the file changed on disk since it was read"));
        return false;
    }
    m_open = false;
    m_buffer->close();
    if (!m_file.commit()) {
        fail(Status::WriteFailed, m_file.errorString());
        return false;
    }
    return true;
}

void SafeSave::cancel()
{
    if (m_open) {
        m_file.cancelWriting();
        m_file.commit(); // removes the temporary file
        m_open = false;
        if (m_buffer)
            m_buffer->close();
    }
    if (m_status == Status::Ok)
        m_status = Status::Cancelled;
}

void SafeSave::fail(Status status, const QString& error)
{
    if (m_status == Status::Ok || m_status == Status::Cancelled) {
        m_status = status;
        m_error = error;
    }
}

SafeSave::Status SafeSave::save(const QString& path, QByteArrayView bytes, QString* error)
{
    return save(path, bytes, Checks(), error);
}

SafeSave::Status SafeSave::save(const QString& path, QByteArrayView bytes, const Checks& checks, QString* error)
{
    SafeSave file(path);
    file.expect(checks.expected);
    file.limitSize(checks.maxSize);
    // Refused before the temporary file is even made.
    if (checks.maxSize >= 0 && bytes.size() > checks.maxSize) {
        file.fail(Status::TooLarge, QStringLiteral("the file would be larger than its reader accepts"));
        if (error)
            *error = file.errorString();
        return Status::TooLarge;
    }
    const bool ok = file.open() && file.write(bytes) && file.commit();
    if (!ok && error)
        *error = file.errorString();
    return ok ? Status::Ok : file.status();
}
