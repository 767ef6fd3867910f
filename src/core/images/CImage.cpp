/*
 * Keeps one picture as the bytes of a packed bitmap and moves it between files, memory, archives,
 * the clipboard and a painter. Size, depth and resolution are not cached: their getters parse the
 * header again through DibView. Loading decodes into a DecodedImage and takes over its fields,
 * while saving hands the whole object to ImageCodecs::encode. Drawing turns the bytes into a
 * QImage and asks placement for the target rectangle. The transparency value travels beside the
 * bitmap, as a tagged block in an archive and as text on the clipboard.
 */
#include "images/CImage.h"

#include "data/ArchiveReader.h"
#include "data/ArchiveWriter.h"
#include "data/SafeSave.h"
#include "images/BmpCodec.h"
#include "images/DecodedImage.h"
#include "images/DibView.h"
#include "images/ImageCodecs.h"
#include "images/ImageWriteBuffer.h"
#include "text/WholeFile.h"

#include <QBuffer>
#include <QFile>
#include <QPaintDevice>
#include <QPainter>
#include <QtEndian>

void CImage::clear()
{
    *this = CImage();
}

int CImage::kindForBitCount(int bits)
{
    // The bit count alone cannot tell a grey picture from a coloured one, so 8 and 4 bits give the
    // palette kinds and the two grey kinds are not returned here.
    switch (bits) {
    case 24: return Rgb24;
    case 8: return Palette8;
    case 4: return Palette4;
    case 1: return Mono;
    default: return OtherKind;
    }
}

void CImage::SetFromDib(const QByteArray& dib)
{
    m_dib = dib;
    m_transparency = 0;
    m_formatCode = NoFormat;
    m_pixelKind = OtherKind;
    // The bit count is the 16-bit field at offset 14, so at least 16 bytes are needed to read it;
    // a shorter array keeps OtherKind.
    if (dib.size() >= 16)
        m_pixelKind = kindForBitCount(qFromLittleEndian<quint16>(dib.constData() + 14));
}

int CImage::width() const
{
    DibView v;
    return v.parse(m_dib) ? v.width() : 0;
}

int CImage::height() const
{
    DibView v;
    return v.parse(m_dib) ? v.height() : 0;
}

int CImage::bitCount() const
{
    DibView v;
    return v.parse(m_dib) ? v.bitCount() : 0;
}

qint32 CImage::xResolution() const
{
    DibView v;
    return v.parse(m_dib) ? v.xResolution() : 0;
}

qint32 CImage::yResolution() const
{
    DibView v;
    return v.parse(m_dib) ? v.yResolution() : 0;
}

void CImage::setResolution(qint32 xRes, qint32 yRes)
{
    if (m_dib.size() < 40)
        return;
    if (xRes != 0)
        qToLittleEndian<qint32>(xRes, m_dib.data() + 24);
    if (yRes != 0)
        qToLittleEndian<qint32>(yRes, m_dib.data() + 28);
}

bool CImage::LoadFile(const QString& path)
{
    if (path.isEmpty())
        return false;
    const WholeFile::Result file = WholeFile::read(path, MaxFileSize);
    return file.ok() && LoadFromMemory(file.bytes);
}

bool CImage::LoadFromMemory(QByteArrayView bytes)
{
    if (bytes.isEmpty())
        return false;
    // Decoding fills a local result, so a failure returns before a member has changed.
    DecodedImage decoded;
    if (!ImageCodecs::decode(bytes, decoded))
        return false;
    m_dib = std::move(decoded.dib);
    m_transparency = decoded.transparency;
    m_formatCode = decoded.formatCode;
    m_pixelKind = decoded.pixelKind;
    // One missing value replaces both: 3000 by 0 becomes 2954 by 2954, not 3000 by 2954.
    if (xResolution() == 0 || yResolution() == 0) {
        qToLittleEndian<qint32>(DefaultResolution, m_dib.data() + 24);
        qToLittleEndian<qint32>(DefaultResolution, m_dib.data() + 28);
    }
    return true;
}

bool CImage::SaveToMemory(QByteArray& out, int format, int option) const
{
    out.clear();
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    ImageWriteBuffer writer(&buffer);
    const bool ok = !isEmpty() && format >= 0 && format <= 8
        && ImageCodecs::encode(*this, format, option, writer) && writer.flush();
    buffer.close();
    if (!ok)
        out.clear();
    return ok;
}

bool CImage::SaveFile(const QString& path, int format, int option)
{
    if (path.isEmpty() || isEmpty() || format < 0 || format > 8)
        return false;
    // Written beside the target and renamed over it only when complete: a refused kind or a
    // full disk leaves no partial file, and an existing file is not lost.
    SafeSave file(path);
    if (!file.open())
        return false;
    ImageWriteBuffer writer(&file.device());
    bool ok = ImageCodecs::encode(*this, format, option, writer);
    // flush stands first in the expression so that it also runs after a failed encode; either
    // failure then cancels the file.
    ok = writer.flush() && ok;
    if (!ok) {
        file.cancel();
        return false;
    }
    if (!file.commit())
        return false;
    m_formatCode = format;
    return true;
}

// Writes a size DWORD, then the bitmap. With transparency on, bit 31 of the size is set and a
// tagged block comes between them: tag 0, length 4, the value, then tag 1 as the end. A
// transparent bitmap of 1000 bytes starts with 0x800003E8 and takes 8 bytes more for the block.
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
    // The archive does not hold the format code or the pixel kind, so both keep the defaults that
    // clear sets.
    clear();
    const quint32 first = ar.readDword();
    if (first & 0x80000000u) {
        // Tags are read until tag 1 or a reader failure; without the ok check, a cut-off archive
        // might never deliver the end tag.
        for (;;) {
            const quint8 tag = ar.readByte();
            if (!ar.ok() || tag == 1)
                break;
            if (tag == 0) {
                ar.readWord();
                // Without bit 31 the value means "off", which is held as 0 so that the
                // block reads back the same after it is written again.
                const quint32 value = ar.readDword();
                m_transparency = (value & TransparencyOn) ? value : 0;
            } else {
                // Tags other than 0 and 1 carry their length in a WORD, so their contents can be
                // stepped over without being understood.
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
    if (m_dib.isEmpty())
        m_transparency = 0; // no photo, written back as a single DWORD 0
    return true;
}

QByteArray CImage::clipboardDib() const
{
    return m_dib;
}

QString CImage::clipboardText() const
{
    if (!isTransparent())
        return {};
    return ClipboardTag + QLatin1Char('T') + QString::number(m_transparency & ~TransparencyOn)
        + QLatin1Char('}');
}

bool CImage::canPaste(QByteArrayView dib)
{
    if (dib.size() < 40)
        return false;
    const auto* p = reinterpret_cast<const uchar*>(dib.data());
    const quint16 bits = qFromLittleEndian<quint16>(p + 14);
    return qFromLittleEndian<quint16>(p + 12) == 1
        && (bits == 1 || bits == 4 || bits == 8 || bits == 24)
        && qFromLittleEndian<quint32>(p + 16) == 0 && qFromLittleEndian<qint32>(p + 4) != 0
        && qFromLittleEndian<qint32>(p + 8) != 0;
}

bool CImage::pasteFromClipboard(QByteArrayView dib, const QString& text)
{
    if (!canPaste(dib))
        return false;
    // This must come before the text is read, because SetFromDib turns transparency off.
    SetFromDib(dib.toByteArray());
    if (text.startsWith(ClipboardTag)) {
        // The rest is cut at each closing brace: T255} gives T255, which becomes 0x800000FF, and
        // an empty piece, which is passed over. Of several readable T pieces the last one wins.
        const QStringList items = text.mid(ClipboardTag.size()).split(QLatin1Char('}'));
        for (const QString& item : items) {
            if (!item.startsWith(QLatin1Char('T')))
                continue;
            bool ok = false;
            const quint32 colour = item.mid(1).trimmed().toUInt(&ok);
            if (ok)
                SetTransparency(colour & ~TransparencyOn, true);
        }
    }
    return true;
}

QImage CImage::toQImage(bool applyTransparency) const
{
    DibView v;
    if (!v.parse(m_dib))
        return {};
    const bool transparent = applyTransparency && isTransparent();
    const quint32 key = m_transparency & ~TransparencyOn;
    QImage image(v.width(), v.height(), transparent ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    if (image.isNull())
        return {};
    // 24-bit transparent colour is 0x00BBGGRR; palette images compare indices.
    const QRgb keyColour = qRgb(static_cast<int>(key & 0xFF), static_cast<int>((key >> 8) & 0xFF),
                                static_cast<int>((key >> 16) & 0xFF));
    for (int y = 0; y < v.height(); ++y) {
        const uchar* r = v.row(y);
        auto* dst = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < v.width(); ++x) {
            QRgb c = v.pixel(r, x);
            // With a palette the index decides, so a second entry of the same colour stays
            // visible. With 24 bits the colours are compared: a key of 0x000000FF is pure red,
            // 0xFFFF0000 as a QRgb.
            if (transparent) {
                const bool hit = v.bitCount() == 24 ? (c == keyColour)
                                                    : (static_cast<quint32>(v.index(r, x)) == key);
                if (hit)
                    c = 0;
            }
            dst[x] = c;
        }
    }
    image.setDotsPerMeterX(v.xResolution());
    image.setDotsPerMeterY(v.yResolution());
    return image;
}

// Each axis starts at the full destination size and falls back to the source size when the enlarge
// or reduce flag it needs is missing. With DrawKeepRatio, fit sets both axes at once. A 400 x 300
// source in 200 x 200, with both reduce flags and the ratio kept, gets a height of 200 * 300 / 400
// = 150, so it is drawn at 200 x 150.
QRect CImage::placement(QSize source, const QRect& dest, int flags)
{
    const qint64 w = source.width();
    const qint64 h = source.height();
    const qint64 dw = dest.width();
    const qint64 dh = dest.height();
    qint64 drawW = dw;
    qint64 drawH = dh;
    bool fitted = false;
    auto fit = [&] {
        if (w <= 0 || h <= 0)
            return;
        if (dw * h > w * dh) { // destination relatively wider
            drawH = dh;
            drawW = dh * w / h;
        } else {
            drawW = dw;
            drawH = dw * h / w;
        }
        fitted = true;
    };
    const bool keep = flags & DrawKeepRatio;
    if (w < dw) {
        if (!(flags & DrawEnlargeH))
            drawW = w;
        else if (keep)
            fit();
    }
    if (h < dh) {
        if (!(flags & DrawEnlargeV))
            drawH = h;
        else if (keep)
            fit();
    }
    if (w > dw) {
        if (!(flags & DrawReduceH))
            drawW = w;
        else if (keep && !fitted)
            fit();
    }
    if (h > dh) {
        if (!(flags & DrawReduceV))
            drawH = h;
        else if (keep && !fitted)
            fit();
    }
    qint64 left = dest.left();
    qint64 top = dest.top();
    // Half the drawn size is taken from the destination's middle: left 10, width 100 and a drawn
    // width of 40 give 60 - 20 = 40. A picture larger than the destination starts before it and
    // overhangs on both sides.
    if (flags & DrawCentreH)
        left = (static_cast<qint64>(dest.left()) + dest.left() + dw) / 2 - drawW / 2;
    if (flags & DrawCentreV)
        top = (static_cast<qint64>(dest.top()) + dest.top() + dh) / 2 - drawH / 2;
    return QRect(static_cast<int>(left), static_cast<int>(top), static_cast<int>(drawW),
                 static_cast<int>(drawH));
}

void CImage::Draw(QPainter& painter, const QRect& dest, int flags, const QRect& source) const
{
    DibView v;
    if (!v.parse(m_dib))
        return;
    QRect src = source.normalized();
    if (!source.isValid() || src.isEmpty())
        src = QRect(0, 0, v.width(), v.height());
    src &= QRect(0, 0, v.width(), v.height());
    if (src.isEmpty())
        return;
    const QPaintDevice* device = painter.device();
    const bool printer = device && device->devType() == QInternal::Printer;
    const bool transparency = (flags & DrawTransparent) && isTransparent();
    const bool whiteKey = transparency && (printer || (flags & DrawTransparentWhite));
    QImage image = toQImage(transparency);
    if (whiteKey) {
        // Printers cannot combine masks: the transparent colour is printed as white.
        QImage opaque(image.size(), QImage::Format_RGB32);
        for (int y = 0; y < image.height(); ++y) {
            const auto* s = reinterpret_cast<const QRgb*>(image.constScanLine(y));
            auto* d = reinterpret_cast<QRgb*>(opaque.scanLine(y));
            for (int x = 0; x < image.width(); ++x)
                d[x] = qAlpha(s[x]) == 0 ? qRgb(255, 255, 255) : s[x];
        }
        image = opaque;
    }
    const QRect target = placement(src.size(), dest, flags);
    // Without the save and restore, the clip and the render hint would stay on for the caller's
    // later drawing. IntersectClip narrows a clip the caller has already set instead of replacing
    // it.
    painter.save();
    if (flags & DrawClip)
        painter.setClipRect(dest, Qt::IntersectClip);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawImage(target, image, src);
    painter.restore();
}
