#include "data/ArchiveWriter.h"

#include "text/Cp1252.h"

#include <QtEndian>

void ArchiveWriter::reserve(qsizetype n)
{
    m_bytes.reserve(n);
}

void ArchiveWriter::writeWord(quint16 v)
{
    char b[2];
    qToLittleEndian(v, b);
    m_bytes.append(b, 2);
}

void ArchiveWriter::writeDword(quint32 v)
{
    char b[4];
    qToLittleEndian(v, b);
    m_bytes.append(b, 4);
}

void ArchiveWriter::writeLength(quint64 n)
{
    if (n < 0xFF) {
        writeByte(static_cast<quint8>(n));
    } else if (n < 0xFFFE) {
        writeByte(0xFF);
        writeWord(static_cast<quint16>(n));
    } else {
        writeByte(0xFF);
        writeWord(0xFFFF);
        writeDword(static_cast<quint32>(n));
    }
}

void ArchiveWriter::writeString(QStringView text)
{
    // Code page 1252 has one byte per character, so the bytes go straight into place; a text
    // it cannot hold is taken back and written in the wide form.
    const qsizetype start = m_bytes.size();
    writeLength(static_cast<quint64>(text.size()));
    const qsizetype at = m_bytes.size();
    m_bytes.resize(at + text.size());
    if (Cp1252::encodeTo(text, m_bytes.data() + at))
        return;
    m_bytes.truncate(start);
    writeByte(0xFF);
    writeWord(0xFFFE);
    writeLength(static_cast<quint64>(text.size()));
    for (QChar c : text)
        writeWord(c.unicode());
}
