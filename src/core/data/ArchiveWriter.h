#pragma once

#include <QByteArray>
#include <QString>

// Builds the little-endian archive encoding in memory; the caller writes the bytes out at once.
class ArchiveWriter
{
public:
    ArchiveWriter() = default;

    void writeByte(quint8 v) { m_bytes.append(static_cast<char>(v)); }
    void writeWord(quint16 v);
    void writeDword(quint32 v);
    void writeInt32(qint32 v) { writeDword(static_cast<quint32>(v)); }
    void writeBytes(QByteArrayView bytes) { m_bytes.append(bytes.data(), bytes.size()); }

    // Code page 1252 with the length prefix; a text the code page cannot hold is written in the
    // wide form (marker FF FE FF, then the length in characters and UTF-16) so nothing is lost.
    void writeString(QStringView text);

    const QByteArray& bytes() const { return m_bytes; }
    QByteArray take() { return std::move(m_bytes); }
    // Room for the bytes to come, so that a large save fills one block instead of growing it.
    void reserve(qsizetype n);

private:
    void writeLength(quint64 n);

    QByteArray m_bytes;
};
