// The stored form of a picture (the photo block of the contact and envelope files), then what
// callers do with a picture read from a file: size, display conversion, saving, clipboard.
#include "data/ArchiveReader.h"
#include "data/ArchiveWriter.h"
#include "images/CImage.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ArchiveReader reader(QByteArrayView(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    CImage image;
    if (!image.Serialize(reader))
        return 0;
    ArchiveWriter writer;
    image.Serialize(writer);
    ArchiveReader again(writer.bytes());
    CImage copy;
    if (!copy.Serialize(again) || !(copy == image))
        __builtin_trap(); // the stored form must read back as written
    (void)image.width();
    (void)image.xResolution();
    (void)image.clipboardText();
    if (static_cast<qint64>(image.width()) * image.height() > 64 * 64)
        return 0;
    (void)image.toQImage(true);
    QByteArray out;
    for (int format = 0; format <= 8; ++format)
        (void)image.SaveToMemory(out, format, 2);
    return 0;
}
