#include "CliCommand.h"

#include "images/CImage.h"

#include <QFileInfo>

namespace {

using Cli::Exit;

const char* const formatNames[] = {"BMP (Windows)", "BMP (OS/2)", "BMP RLE", "PCX", "GIF",
                                   "JPEG", "TIFF", "TGA", "PNG", "none"};

Exit info(QStringList args, QTextStream& out, QTextStream& err)
{
    if (args.size() != 1) {
        err << "usage: zorvik-cli image info FILE\n";
        return Exit::Usage;
    }
    CImage image;
    if (!image.LoadFile(args.first())) {
        err << "zorvik-cli image: cannot read '" << args.first() << "' as a picture (BMP, PCX, GIF, JPEG, TIFF, TGA or PNG)\n";
        return Exit::Failure;
    }
    const int code = image.formatCode();
    out << "format: " << code << ' ' << formatNames[code >= 0 && code <= 9 ? code : 9] << '\n';
    out << "size: " << image.width() << 'x' << image.height() << '\n';
    out << "bits: " << image.bitCount() << '\n';
    out << "pixel kind: " << image.pixelKind() << '\n';
    out << "resolution: " << image.xResolution() << 'x' << image.yResolution() << " pixels per metre\n";
    if (image.isTransparent())
        out << "transparency: " << (image.transparency() & ~CImage::TransparencyOn) << '\n';
    else
        out << "transparency: off\n";
    return Exit::Success;
}

Exit convert(QStringList args, QTextStream& out, QTextStream& err)
{
    const QString formatText = Cli::takeOption(args, QStringLiteral("--format"));
    const QString optionText = Cli::takeOption(args, QStringLiteral("--option"), QStringLiteral("0"));
    bool formatOk = false;
    bool optionOk = false;
    const int format = formatText.toInt(&formatOk);
    const int option = optionText.toInt(&optionOk);
    if (args.size() != 2 || !formatOk || !optionOk) {
        err << "usage: zorvik-cli image convert IN OUT --format N [--option M]\n";
        return Exit::Usage;
    }
    if (format < 0 || format > 8) {
        err << "zorvik-cli image: format must be 0 to 8 (0 BMP, 1 OS/2 BMP, 2 RLE BMP, 3 PCX, 4 GIF, "
               "5 JPEG, 6 TIFF, 7 TGA, 8 PNG)\n";
        return Exit::Usage;
    }
    CImage image;
    if (!image.LoadFile(args.at(0))) {
        err << "zorvik-cli image: cannot read '" << args.at(0) << "' as a picture\n";
        return Exit::Failure;
    }
    if (!image.SaveFile(args.at(1), format, option)) {
        err << "zorvik-cli image: cannot write '" << args.at(1) << "' as " << formatNames[format]
            << " (the format may not hold a " << image.bitCount() << "-bit picture, or the option "
            << option << " is not supported)\n";
        return Exit::Failure;
    }
    out << "written: " << QFileInfo(args.at(1)).fileName() << " (" << formatNames[format] << ")\n";
    return Exit::Success;
}

Exit run(const QStringList& args, QTextStream& out, QTextStream& err)
{
    QStringList rest = args;
    const QString sub = rest.isEmpty() ? QString() : rest.takeFirst();
    if (sub == u"info")
        return info(rest, out, err);
    if (sub == u"convert")
        return convert(rest, out, err);
    err << "usage: zorvik-cli image info FILE | image convert IN OUT --format N [--option M]\n";
    return Exit::Usage;
}

const CliRegistration reg{CliCommand{QStringLiteral("image"),
                                     QStringLiteral("info FILE | convert IN OUT --format N [--option M]"),
                                     &run}};

} // namespace
