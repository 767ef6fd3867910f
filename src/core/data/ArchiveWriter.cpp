#include "data/ArchiveWriter.h"

#include "text/Cp1252.h"

#include <QtEndian>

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
    if (const auto bytes = Cp1252::encode(text)) {
        writeLength(static_cast<quint64>(bytes->size()));
        writeBytes(*bytes);
        return;
    }
    writeByte(0xFF);
    writeWord(0xFFFE);
    writeLength(static_cast<quint64>(text.size()));
    for (QChar c : text)
        writeWord(c.unicode());
}
