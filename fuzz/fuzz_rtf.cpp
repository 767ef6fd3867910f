// The RTF reader on untrusted bytes: it must never crash, hang or read out of bounds, and what
// it reads must come back with the same text through the writer.

#include "richtext/RtfReader.h"
#include "richtext/RtfWriter.h"

#include <QTextDocument>

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    // Inputs without the header would stop at the first check; give most of them one.
    if (!bytes.startsWith("{\\rtf") && !bytes.startsWith("{\\RTF") && !(size > 0 && data[0] == 'x'))
        bytes.prepend("{\\rtf1 ");

    QTextDocument document;
    if (!RtfReader::readBytes(bytes, document))
        return 0;
    const QString written = RtfWriter::write(document);
    for (const QChar c : written) {
        if (c.unicode() > 0x7e || (c.unicode() < 0x20 && c != u'\n'))
            std::abort(); // the writer's output is plain ASCII
    }
    QTextDocument again;
    if (!RtfReader::read(written, again))
        std::abort();
    if (again.toPlainText() != document.toPlainText())
        std::abort();
    if (RtfWriter::write(again) != written)
        std::abort();
    return 0;
}
