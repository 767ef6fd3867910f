#pragma once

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
        bool ok() const { return status == Status::Ok; }
        QByteArrayView view() const { return bytes; }
    };

    static Result read(const QString& path, qint64 maxSize);
};
