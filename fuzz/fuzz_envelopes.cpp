// The envelope-format file reader, the printer record and the font strings on untrusted bytes.

#include "printing/EnvelopeFormats.h"
#include "printing/EnvelopeLayout.h"
#include "printing/PrintFont.h"
#include "printing/TextMeasurer.h"

#include <cstdlib>

namespace {

// Fixed figures: the layout code runs without a font database.
class PlainMeasurer : public TextMeasurer
{
public:
    qreal height(const PrintFont& f) const override { return f.pointSize / 20.0; }
    qreal ascent(const PrintFont& f) const override { return f.pointSize / 25.0; }
    qreal averageCharWidth(const PrintFont& f) const override { return f.pointSize / 50.0; }
    qreal maxCharWidth(const PrintFont& f) const override { return f.pointSize / 25.0; }
    qreal width(const PrintFont& f, const QString& text) const override { return text.size() * f.pointSize / 50.0; }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    (void)PrinterRecord::fromBlock(bytes);
    const QString text = QString::fromLatin1(bytes.left(200));
    (void)FontString::read(text, QString::fromLatin1(FontString::SheetName), 600);

    EnvelopeFormats formats;
    const EnvelopeFormats::Result result = formats.read(bytes);
    if (result == EnvelopeFormats::Result::BadMagic && !formats.formats.isEmpty())
        std::abort();
    const PlainMeasurer measurer;
    for (const CEnveloppe& format : formats.formats) {
        if (const auto printer = format.storedPrinter())
            (void)printer->pageLayout();
        (void)format.naturalImageSizeMm();
        (void)EnvelopeLayout::page(format, format.headerText, format.name, measurer);
    }
    // What was read writes out and reads back the same, and writes the same bytes again.
    const QByteArray written = formats.write();
    EnvelopeFormats again;
    if (again.read(written) != EnvelopeFormats::Result::Ok || again.formats.size() != formats.formats.size())
        std::abort();
    for (qsizetype i = 0; i < formats.formats.size(); ++i) {
        if (!(again.formats[i] == formats.formats[i]))
            std::abort();
    }
    if (again.write() != written)
        std::abort();
    return 0;
}
