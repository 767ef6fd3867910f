#pragma once

#include "data/FileStamp.h"

#include <QIODevice>
#include <QSaveFile>
#include <QString>

#include <memory>

// The one way a user's file is written: into a temporary file beside it, which replaces it only
// when every write, the last flush and the rename went through. A failed save leaves the old file
// as it was, and says so.
//
// QSaveFile alone is not enough: the bytes still in its buffer are written when it is committed,
// and an error there is lost (commit() succeeds over a short file). Here the file is opened
// unbuffered behind a buffer of our own whose every write is checked, so that nothing is left to
// write when the file is committed.
class SafeSave
{
public:
    enum class Status {
        Ok,
        CannotCreate,  // the temporary file could not be made (no folder, no right to write)
        WriteFailed,   // a write, the last flush or the rename failed (a full disk, say)
        ChangedOnDisk, // the file is no longer the one stamped: someone wrote it meanwhile
        TooLarge,      // more bytes than the file's reader accepts: the file would not open again
        Cancelled,     // the writer gave up (cancel()); nothing written
    };

    explicit SafeSave(const QString& path);
    ~SafeSave(); // a save neither committed nor cancelled is cancelled
    SafeSave(const SafeSave&) = delete;
    SafeSave& operator=(const SafeSave&) = delete;

    // Replace the file only when it is still the one of this stamp (see FileStamp); checked
    // again at commit, after the bytes are written, so that the window left to another writer
    // is as short as it can be. A stamp that was never taken checks nothing.
    void expect(const FileStamp& stamp) { m_expected = stamp; }

    // Refuse to write a file larger than this (the limit of the file's own reader), so that
    // no save ever writes a file the program would refuse to read.
    void limitSize(qint64 maxBytes) { m_maxSize = maxBytes; }

    bool open();
    // The device writers stream into (a PDF writer, an image encoder). A failed write fails
    // the save; the writers need not check each one, commit() does.
    QIODevice& device();
    bool write(QByteArrayView bytes);
    // Writes what is buffered, checks that every write went through and that the file is still
    // the expected one, then renames the temporary file over the file.
    bool commit();
    void cancel();

    Status status() const { return m_status; }
    QString errorString() const { return m_error; }

    // Opens, writes the bytes and commits.
    static Status save(const QString& path, QByteArrayView bytes, QString* error = nullptr);
    struct Checks
    {
        FileStamp expected; // see expect()
        qint64 maxSize = -1; // see limitSize(); negative for none
    };
    static Status save(const QString& path, QByteArrayView bytes, const Checks& checks, QString* error = nullptr);

private:
    class Buffer;
    friend class Buffer;
    void fail(Status status, const QString& error);

    QSaveFile m_file;
    std::unique_ptr<Buffer> m_buffer;
    FileStamp m_expected;
    qint64 m_maxSize = -1;
    qint64 m_written = 0;
    Status m_status = Status::Ok;
    QString m_error;
    bool m_open = false;
};
