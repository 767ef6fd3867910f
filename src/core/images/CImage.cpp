#include "images/CImage.h"

#include "data/ArchiveReader.h"
#include "data/ArchiveWriter.h"

#include <QtEndian>

void CImage::clear()
{
    *this = CImage();
}

void CImage::SetFromDib(const QByteArray& dib)
{
    m_dib = dib;
    m_transparency = 0;
    m_formatCode = NoFormat;
    m_pixelKind = OtherKind;
    if (dib.size() >= 16) {
        switch (qFromLittleEndian<quint16>(dib.constData() + 14)) {
        case 24: m_pixelKind = Rgb24; break;
        case 8: m_pixelKind = Palette8; break;
        case 4: m_pixelKind = Palette4; break;
        case 1: m_pixelKind = Mono; break;
        default: break;
        }
    }
}

void CImage::Serialize(ArchiveWriter& ar) const
{
    const auto size = static_cast<quint32>(m_dib.size());
    if (size == 0) {
        ar.writeDword(0);
        return;
    }
    if (isTransparent()) {
        ar.writeDword(size | 0x80000000u);
        ar.writeByte(0);
        ar.writeWord(4);
        ar.writeDword(m_transparency);
        ar.writeByte(1);
    } else {
        ar.writeDword(size);
    }
    ar.writeBytes(m_dib);
}

bool CImage::Serialize(ArchiveReader& ar)
{
    clear();
    const quint32 first = ar.readDword();
    if (first & 0x80000000u) {
        for (;;) {
            const quint8 tag = ar.readByte();
            if (!ar.ok() || tag == 1)
                break;
            if (tag == 0) {
                ar.readWord();
                m_transparency = ar.readDword();
            } else {
                ar.skip(ar.readWord());
            }
        }
    }
    const qsizetype size = first & 0x7FFFFFFFu;
    if (size > ar.remaining())
        ar.fail();
    m_dib = ar.readBytes(size);
    if (!ar.ok()) {
        clear();
        return false;
    }
    return true;
}
