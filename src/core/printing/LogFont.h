#pragma once

#include <QByteArray>
#include <QString>

class ArchiveReader;
class ArchiveWriter;

// The 60-byte font record of the envelope file: five 32-bit values, eight bytes, and a 32-byte
// face name. The face bytes are kept exactly as read (padding included) so that a file saved
// again is byte for byte the file that was opened.
struct LogFont
{
    static constexpr qsizetype FaceSize = 32;
    static constexpr qsizetype StoredSize = 60;

    qint32 height = 0;
    qint32 width = 0;
    qint32 escapement = 0;
    qint32 orientation = 0;
    qint32 weight = 0;
    quint8 italic = 0;
    quint8 underline = 0;
    quint8 strikeOut = 0;
    quint8 charSet = 0;
    quint8 outPrecision = 0;
    quint8 clipPrecision = 0;
    quint8 quality = 0;
    quint8 pitchAndFamily = 0;
    QByteArray faceBytes = QByteArray(FaceSize, '\0');

    // The face up to its terminator: code page 1252, or UTF-8 for a face that code page cannot
    // hold (written that way by setFace).
    QString face() const;
    // At most 31 bytes and a terminator; the rest of the field is zero.
    void setFace(const QString& face);

    void Serialize(ArchiveWriter& ar) const;
    void Serialize(ArchiveReader& ar);

    bool operator==(const LogFont&) const = default;
};
