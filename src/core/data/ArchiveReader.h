#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

// Reads the little-endian archive encoding from bytes held in memory. Every read is checked
// against the bytes that remain; the first short read puts the reader in a failed state in
// which every later read returns zero or empty, so a record reader checks ok() once at its end.
class ArchiveReader
{
public:
    explicit ArchiveReader(QByteArrayView data) : m_data(data) {}

    bool ok() const { return m_ok; }
    void fail() { m_ok = false; }
    qsizetype position() const { return m_pos; }
    qsizetype remaining() const { return m_ok ? m_data.size() - m_pos : 0; }
    bool atEnd() const { return remaining() == 0; }

    // True when count items of at least minSize bytes each can still follow; fails otherwise.
    // Call it before reserving room for a count read from the file.
    bool expect(quint64 count, qsizetype minSize);

    quint8 readByte();
    quint16 readWord();
    quint32 readDword();
    qint32 readInt32() { return static_cast<qint32>(readDword()); }
    QByteArray readBytes(qsizetype n);
    QByteArrayView peekBytes(qsizetype n) const;
    bool skip(qsizetype n);

    // The archive string: a length prefix, then code page 1252 bytes, or UTF-16 text after the
    // wide-string marker.
    QString readString();
    // Passes over a string whose text is not kept (the reserved items of the records).
    void skipString();
    // From now on equal short texts (civilities, zones, envelope formats, professions...) come
    // back as one shared string instead of one allocation each: a large file loads faster and
    // takes less memory.
    void shareRepeatedStrings() { m_sharing = true; }

private:
    bool take(qsizetype n);
    quint64 readLength();

    QString decodeShared(QByteArrayView bytes);

    QByteArrayView m_data;
    qsizetype m_pos = 0;
    bool m_ok = true;
    bool m_sharing = false;
    QHash<QByteArrayView, QString> m_shared; // keys point into m_data

};
