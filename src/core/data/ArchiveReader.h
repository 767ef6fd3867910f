#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QtEndian>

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
    // Goes to a place found earlier by another reader of the same bytes.
    void seek(qsizetype position)
    {
        if (position < 0 || position > m_data.size())
            m_ok = false;
        else
            m_pos = position;
    }
    qsizetype remaining() const { return m_ok ? m_data.size() - m_pos : 0; }
    bool atEnd() const { return remaining() == 0; }

    // True when count items of at least minSize bytes each can still follow; fails otherwise.
    // Call it before reserving room for a count read from the file.
    bool expect(quint64 count, qsizetype minSize);

    // Inline: a large file makes millions of these reads.
    quint8 readByte()
    {
        if (!take(1))
            return 0;
        return static_cast<quint8>(m_data[m_pos++]);
    }
    quint16 readWord()
    {
        if (!take(2))
            return 0;
        const quint16 v = qFromLittleEndian<quint16>(m_data.data() + m_pos);
        m_pos += 2;
        return v;
    }
    quint32 readDword()
    {
        if (!take(4))
            return 0;
        const quint32 v = qFromLittleEndian<quint32>(m_data.data() + m_pos);
        m_pos += 4;
        return v;
    }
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
    // From now on texts and byte blocks are passed over and come back empty: the records are read
    // only to find where each one ends, which takes a fraction of the time of decoding them.
    void skimOnly() { m_skimming = true; }
    bool skimming() const { return m_skimming; }

private:
    bool take(qsizetype n)
    {
        if (!m_ok || n < 0 || n > m_data.size() - m_pos) {
            m_ok = false;
            return false;
        }
        return true;
    }
    quint64 readLength();

    QString decodeShared(QByteArrayView bytes);

    QByteArrayView m_data;
    qsizetype m_pos = 0;
    bool m_ok = true;
    bool m_sharing = false;
    bool m_skimming = false;
    QHash<QByteArrayView, QString> m_shared; // keys point into m_data

};
