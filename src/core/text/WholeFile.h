#pragma once

#include "text/LargeBlock.h"

#include <QByteArray>
#include <QString>
#include <optional>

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
        bool ok() const { return status == Status::Ok; }
    };

    static Result read(const QString& path, qint64 maxSize);
    // A regular file of LargeBlock::MinSize bytes or more, up to the limit, read whole into memory
    // on large pages. Nothing for any other file, or one whose size changes while it is read, or
    // that cannot be read: read() then reads it, with its own report of what went wrong.
    static std::optional<LargeBlock::Bytes> readLarge(const QString& path, qint64 maxSize);
};
