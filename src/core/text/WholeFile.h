#pragma once

#include "text/LargeBlock.h"

#include <QByteArray>
#include <QString>

// Reads a user's file whole into memory, the one way every reader of outside files does it: the
// size is checked against the caller's limit before anything is read or reserved (a device or a
// pipe, whose size is unknown, is read in steps up to the limit), and a failed read is reported,
// never taken for a short file.
class WholeFile
{
public:
    enum class Status { Ok, CannotOpen, TooLarge, ReadError };

    struct Result
    {
        Status status = Status::CannotOpen;
        QByteArray bytes; // empty unless the status is Ok
        LargeBlock::Bytes largeBytes; // the bytes instead, when readLarge() put them on large pages
        bool ok() const { return status == Status::Ok; }
        // The bytes read, wherever they are held.
        QByteArrayView view() const { return largeBytes.isEmpty() ? QByteArrayView(bytes) : largeBytes.view(); }
    };

    static Result read(const QString& path, qint64 maxSize);
    // As read(), except that a regular file of LargeBlock::MinSize bytes or more goes into memory
    // of its own on large pages (largeBytes), which its many megabytes fill far sooner. One that
    // changes size or fails meanwhile is read again from its start as read() reads it.
    static Result readLarge(const QString& path, qint64 maxSize);
};
