#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

// Small file helpers for tests working in a QTemporaryDir.
namespace TestFiles {

// Writes the bytes to the file, replacing it; true when every byte was written.
inline bool writeAll(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size() && file.flush();
}

// Writes the bytes to the file, replacing it; returns the path.
inline QString write(const QString& path, const QByteArray& bytes)
{
    writeAll(path, bytes);
    return path;
}

// The file's bytes; empty when it cannot be read.
inline QByteArray read(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace TestFiles
