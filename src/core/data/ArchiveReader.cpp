/*
 * Decodes strings, lengths and byte blocks from a view of memory, moving one position forward.
 * Each read checks the bytes left before it moves, and a failure sticks. In skimming mode the same
 * bytes are passed over without decoding, so the position must end up the same in both modes. The
 * view does not own its bytes: they must outlive the reader.
 */
#include "data/ArchiveReader.h"

#include "text/Cp1252.h"

#include <QtEndian>

bool ArchiveReader::expect(quint64 count, qsizetype minSize)
{
    if (!m_ok)
        return false;
    // Dividing avoids an overflow in count * minSize: with 100 bytes left and items of 8, 12 pass
    // and 13 fail. A minSize of 0 sets no limit.
    if (minSize > 0 && count > static_cast<quint64>(remaining() / minSize)) {
        m_ok = false;
        return false;
    }
    return true;
}

QByteArray ArchiveReader::readBytes(qsizetype n)
{
    if (!take(n) || n == 0)
        return {};
    if (m_skimming) {
        m_pos += n;
        return {};
    }
    QByteArray bytes(m_data.data() + m_pos, n);
    m_pos += n;
    return bytes;
}

QByteArrayView ArchiveReader::peekBytes(qsizetype n) const
{
    // Unlike the reads, a look too far ahead returns an empty view without failing the reader.
    if (!m_ok || n < 0 || n > m_data.size() - m_pos)
        return {};
    return m_data.sliced(m_pos, n);
}

bool ArchiveReader::skip(qsizetype n)
{
    if (!take(n))
        return false;
    m_pos += n;
    return true;
}

// The length grows in steps: one byte below 0xFF, else a word below 0xFFFF, else a dword. 300 is
// stored as FF 2C 01.
quint64 ArchiveReader::readLength()
{
    const quint8 b = readByte();
    if (b < 0xFF)
        return b;
    const quint16 w = readWord();
    if (w < 0xFFFF)
        return w;
    return readDword();
}

QString ArchiveReader::decodeShared(QByteArrayView bytes)
{
    // Long texts are seldom repeated; the table stops growing once it has held enough.
    constexpr qsizetype MaxShared = 40;
    constexpr qsizetype MaxEntries = 8192;
    if (!m_sharing || bytes.isEmpty() || bytes.size() > MaxShared)
        return Cp1252::decode(bytes);
    // The key is a view into the data, so a hit costs neither a copy nor a decode. A full table
    // still answers for the texts it holds.
    const auto found = m_shared.constFind(bytes);
    if (found != m_shared.cend())
        return *found;
    QString text = Cp1252::decode(bytes);
    if (m_shared.size() < MaxEntries)
        m_shared.insert(bytes, text);
    return text;
}

// Must accept the same prefixes as readString and move just as far, or records located by skimming
// would be misplaced.
void ArchiveReader::skipString()
{
    const quint8 first = readByte();
    if (first < 0xFF) {
        skip(first);
        return;
    }
    const quint16 w = readWord();
    quint64 n = 0;
    // Wide lengths count 16-bit units: FF FE FF 03 is followed by 6 bytes.
    if (w == 0xFFFE)
        n = readLength() * 2;
    else if (w < 0xFFFF)
        n = w;
    else
        n = readDword();
    // m_ok is tested by itself because a failed read gives length 0, which would pass the
    // comparison.
    if (!m_ok || n > static_cast<quint64>(remaining())) {
        m_ok = false;
        return;
    }
    m_pos += static_cast<qsizetype>(n);
}

QString ArchiveReader::readString()
{
    if (m_skimming) {
        skipString();
        return {};
    }
    const quint8 first = readByte();
    if (first < 0xFF) {
        if (!take(first))
            return {};
        QString s = decodeShared(m_data.sliced(m_pos, first));
        m_pos += first;
        return s;
    }
    quint64 n = 0;
    bool wide = false;
    const quint16 w = readWord();
    // The marker is followed by a length of its own, again in the stepped form.
    if (w == 0xFFFE) {
        wide = true;
        n = readLength();
    } else if (w < 0xFFFF) {
        n = w;
    } else {
        n = readDword();
    }
    if (!m_ok)
        return {};
    const quint64 bytes = wide ? n * 2 : n;
    if (bytes > static_cast<quint64>(remaining())) {
        m_ok = false;
        return {};
    }
    const auto size = static_cast<qsizetype>(bytes);
    QString s;
    if (wide) {
        s.resize(static_cast<qsizetype>(n));
        const char* p = m_data.data() + m_pos;
        // Read through qFromLittleEndian, since the text may start at an odd address and the
        // host's byte order may differ.
        for (qsizetype i = 0; i < s.size(); ++i)
            s[i] = QChar(qFromLittleEndian<quint16>(p + 2 * i));
    } else {
        s = Cp1252::decode(m_data.sliced(m_pos, size));
    }
    m_pos += size;
    return s;
}
