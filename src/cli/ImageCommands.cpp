// image info and image convert: the picture formats from the command line.

#include "Command.h"

#include "images/CImage.h"

#include <QFileInfo>

#include <limits>

namespace {

using Cli::Exit;

// The position in this table is the format code itself, so the order has to match both the codes
// CImage gives back and the numbers 0 to 8 of --format. The tenth entry, at index 9, is what info
// prints for a code outside the table; convert cannot reach it because its range ends at 8.
const char* const formatNames[] = {"BMP (Windows)", "BMP (OS/2)", "BMP RLE", "PCX", "GIF",
                                   "JPEG",          "TIFF",       "TGA",     "PNG", "none"};

// Results go to out as "label: value" lines, and a picture that cannot be read leaves out empty:
// the reason goes to err and the exit is Failure.
Exit info(const QString& path, QTextStream& out, QTextStream& err)
{
    CImage image;
    if (!image.LoadFile(path)) {
        Cli::report(
            err, path,
            QStringLiteral("image illisible / cannot read it as a picture (BMP, PCX, GIF, JPEG, TIFF, TGA or "
                           "PNG)"));
        return Exit::Failure;
    }
    const int code = image.formatCode();
    // The code is printed as it came and only the table index is bounded: -1 or 12 gives "-1 none"
    // or "12 none" instead of a read outside the array.
    out << "format: " << code << ' ' << formatNames[code >= 0 && code <= 9 ? code : 9] << '\n';
    out << "size: " << image.width() << 'x' << image.height() << '\n';
    out << "bits: " << image.bitCount() << '\n';
    out << "pixel kind: " << image.pixelKind() << '\n';
    out << "resolution: " << image.xResolution() << 'x' << image.yResolution() << " pixels per metre\n";
    // The value also carries the TransparencyOn flag, so that bit is cleared and only the
    // remaining bits are printed.
    if (image.isTransparent())
        out << "transparency: " << (image.transparency() & ~CImage::TransparencyOn) << '\n';
    else
        out << "transparency: off\n";
    return Exit::Success;
}

// Options are checked first, then the input is read, then the target is written, so a usage
// mistake costs no file access. The files sit at positions 1 and 2 because 0 is the action;
// execute has already made sure that both are there.
Exit convert(const Cli::Arguments& args, QTextStream& out, QTextStream& err)
{
    const QString in = args.positional(1);
    const QString target = args.positional(2);
    // Tested by hand because the option is declared for the whole command: info must run without
    // it, so the parser cannot demand it.
    if (!args.isSet(QStringLiteral("format")))
        return args.usage(
            QStringLiteral("option requise / required option: --format N (0 BMP, 1 OS/2 BMP, 2 RLE BMP, "
                           "3 PCX, 4 GIF, 5 JPEG, 6 TIFF, 7 TGA, 8 PNG)"));
    int format = -1;
    int option = 0;
    // The 0 to 8 bound is what lets formatNames[format] be used below without a check. The option
    // gets the whole int range because its meaning depends on the format, and SaveFile is left to
    // judge it.
    if (!args.number(QStringLiteral("format"), format, 0, 8) ||
        !args.number(QStringLiteral("option"), option, std::numeric_limits<int>::min(),
                     std::numeric_limits<int>::max()))
        return Exit::Usage;
    CImage image;
    if (!image.LoadFile(in)) {
        Cli::report(err, in, QStringLiteral("image illisible / cannot read it as a picture"));
        return Exit::Failure;
    }
    // SaveFile answers only yes or no, so the message lists possible causes with the values in
    // play. The first arg fills both %1 marks, the French and the English one.
    if (!image.SaveFile(target, format, option)) {
        Cli::report(
            err, target,
            QStringLiteral("écriture impossible en %1 / cannot write it as %1 (the format may not hold a "
                           "%2-bit picture, or the option %3 is not supported)")
                .arg(QString::fromLatin1(formatNames[format]))
                .arg(image.bitCount())
                .arg(option));
        return Exit::Failure;
    }
    out << "written: " << QFileInfo(target).fileName() << " (" << formatNames[format] << ")\n";
    return Exit::Success;
}

// One command with two actions, picked by the first positional argument. Both share one set of
// declared options, so execute has to sort out which arguments and options go together.
class ImageCommand final : public Cli::Command
{
public:
    ImageCommand()
        : Command(QStringLiteral("image"),
                  QStringLiteral(
                      "lit ou convertit une image / reads or converts a picture: info FILE | convert IN OUT "
                      "--format N"))
    {
        addPositional({QStringLiteral("info|convert"), QStringLiteral("what to do")});
        // One or two files pass here; execute narrows that to exactly one for info and exactly two
        // for convert.
        addPositional(
            {QStringLiteral("FILE"), QStringLiteral("info: the picture; convert: IN then OUT"), 1, 2});
        addValue(QStringLiteral("format"), QStringLiteral("0-8"),
                 QStringLiteral(
                     "convert: 0 BMP, 1 OS/2 BMP, 2 RLE BMP, 3 PCX, 4 GIF, 5 JPEG, 6 TIFF, 7 TGA, 8 PNG "
                     "(required)"));
        addValue(
            QStringLiteral("option"), QStringLiteral("M"),
            QStringLiteral("convert: the format's option (JPEG quality, TIFF compression...; default 0)"));
    }

protected:
    Exit execute(const Cli::Arguments& args, QTextStream& out, QTextStream& err) const override
    {
        const QString action = args.positional(0);
        // The action is counted among the positional arguments, so "image convert a.bmp b.png" has
        // three of them and files is 2.
        const qsizetype files = args.positional().size() - 1;
        if (action == u"info") {
            if (files != 1)
                return args.usage(QStringLiteral("image info FILE : un seul fichier / one file"));
            // Refused rather than ignored, so that "image info a.bmp --format 8" does not look as
            // if it had converted something.
            if (args.isSet(QStringLiteral("format")) || args.isSet(QStringLiteral("option")))
                return args.usage(QStringLiteral("--format et --option vont avec convert / go with convert"));
            return info(args.positional(1), out, err);
        }
        if (action == u"convert") {
            if (files != 2)
                return args.usage(QStringLiteral("image convert IN OUT : deux fichiers / two files"));
            return convert(args, out, err);
        }
        return args.usage(QStringLiteral("action inconnue / unknown action: %1 (info, convert)").arg(action));
    }
};

const Cli::Registration<ImageCommand> reg;

} // namespace
