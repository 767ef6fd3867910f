/*
 * Reads and writes the font record and converts its face name between text and a fixed field of
 * bytes. setFace encodes and pads, face finds the terminator and decodes. The two Serialize
 * methods must keep the same field order and widths, or stored records no longer read back.
 */
#include "printing/LogFont.h"

#include "data/ArchiveReader.h"
#include "data/ArchiveWriter.h"
#include "interchange/TextCoding.h"
#include "text/Cp1252.h"

QString LogFont::face() const
{
    qsizetype end = faceBytes.indexOf('\0');
    // A field filled to the last byte has no terminator; the whole field is then the name.
    if (end < 0)
        end = qMin(faceBytes.size(), FaceSize);
    const QByteArrayView bytes = QByteArrayView(faceBytes).first(end);
    bool ascii = true;
    for (char c : bytes)
        ascii = ascii && static_cast<uchar>(c) < 0x80;
    // Plain ASCII reads the same in both encodings, so UTF-8 is tested only when a high byte is
    // present.
    if (!ascii && TextCoding::isValidUtf8(bytes))
        return QString::fromUtf8(bytes);
    return Cp1252::decode(bytes);
}

void LogFont::setFace(const QString& face)
{
    QByteArray bytes;
    if (const auto encoded = Cp1252::encode(face)) {
        bytes = encoded->left(FaceSize - 1);
    } else {
        // A face outside the code page (a font named in Cyrillic, say) is kept in UTF-8,
        // cut at a character boundary.
        const QByteArray utf8 = face.toUtf8();
        qsizetype n = qMin<qsizetype>(utf8.size(), FaceSize - 1);
        // A byte of the form 10xxxxxx continues a character, so the cut moves back until the first
        // dropped byte starts one. Sixteen two-byte letters take 32 bytes: n goes from 31 to 30
        // and fifteen letters stay whole.
        while (n > 0 && n < utf8.size() && (static_cast<uchar>(utf8[n]) & 0xC0) == 0x80)
            --n;
        bytes = utf8.left(n);
    }
    bytes.append(QByteArray(FaceSize - bytes.size(), '\0'));
    faceBytes = bytes;
}

void LogFont::Serialize(ArchiveWriter& ar) const
{
    ar.writeInt32(height);
    ar.writeInt32(width);
    ar.writeInt32(escapement);
    ar.writeInt32(orientation);
    ar.writeInt32(weight);
    ar.writeByte(italic);
    ar.writeByte(underline);
    ar.writeByte(strikeOut);
    ar.writeByte(charSet);
    ar.writeByte(outPrecision);
    ar.writeByte(clipPrecision);
    ar.writeByte(quality);
    ar.writeByte(pitchAndFamily);
    // Cut or padded here because faceBytes is public and may have another length; the record must
    // stay 20 + 8 + 32 = 60 bytes.
    QByteArray face = faceBytes.left(FaceSize);
    face.append(QByteArray(FaceSize - face.size(), '\0'));
    ar.writeBytes(face);
}

void LogFont::Serialize(ArchiveReader& ar)
{
    height = ar.readInt32();
    width = ar.readInt32();
    escapement = ar.readInt32();
    orientation = ar.readInt32();
    weight = ar.readInt32();
    italic = ar.readByte();
    underline = ar.readByte();
    strikeOut = ar.readByte();
    charSet = ar.readByte();
    outPrecision = ar.readByte();
    clipPrecision = ar.readByte();
    quality = ar.readByte();
    pitchAndFamily = ar.readByte();
    faceBytes = ar.readBytes(FaceSize);
    // A short read leaves an all-zero field, so the length stays fixed and the face is empty.
    if (faceBytes.size() != FaceSize)
        faceBytes = QByteArray(FaceSize, '\0');
}
