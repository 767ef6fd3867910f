// The whole picture-loading path: every decoder in turn on the same bytes, then the writers on
// whatever picture came out, so that a decoded bitmap is also sound input for every writer.
#include "images/CImage.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CImage image;
    if (!image.LoadFromMemory(QByteArrayView(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size))))
        return 0;
    if (static_cast<qint64>(image.width()) * image.height() > 64 * 64)
        return 0; // writers on large pictures only slow the search down
    QByteArray out;
    for (int format = 0; format <= 8; ++format) {
        if (!image.SaveToMemory(out, format, format == CImage::Jpeg ? 80 : 1))
            continue;
        CImage back;
        if (!back.LoadFromMemory(out))
            __builtin_trap(); // what we write we must read
    }
    (void)image.toQImage(true);
    return 0;
}
