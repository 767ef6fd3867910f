// What hostile or merely large input costs: the peak memory and the time of
//   photos   a vCard of large photos (8000 x 8000 PNG of a few hundred kilobytes each),
//   jpeg     a progressive JPEG that repeats one scan until it weighs 0.6 MB,
//   csv      a comma-separated file of 60 MB of which the document keeps 20000 rows.
// Each case runs in a child process of its own so that its peak is its own. Figures only.
//
//   bench_importlimits [photos|jpeg|csv] [scale]   (scale 1 = the sizes above)

#include "data/ContactDocument.h"
#include "images/CImage.h"
#include "images/ContactPhoto.h"
#include "images/JpegCodec.h"
#include "interchange/CsvImporter.h"
#include "interchange/VcardReader.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QTextStream>

#include <csetjmp>
#include <cstdio>
#include <vector>

#include <jpeglib.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Peak resident memory of this process, in megabytes.
double peakMb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        // A line such as "VmHWM:   123456 kB" loses its six-character label, then its padding; the
        // first word, 123456, divided by 1024 gives 120.6 MB.
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    }
    return -1;
}

// Linux lowers the peak to the current resident size when 5 is written here. Without this, the
// memory spent on building the input would stay in the mark and hide what the import itself adds.
// If the file cannot be opened, the old mark stays.
void resetPeak()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

QByteArray photoCards(int count, int side)
{
    // At four bytes a pixel, 8000 x 8000 takes 256 million bytes decoded, while the flat colour,
    // broken by one gradient row in 64, packs into a small PNG.
    QImage picture(side, side, QImage::Format_RGB32);
    picture.fill(qRgb(30, 60, 90));
    for (int y = 0; y < side; y += 64)
        for (int x = 0; x < side; ++x)
            picture.setPixel(x, y, qRgb(x & 0xFF, y & 0xFF, 0));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    const QByteArray base64 = png.toBase64();
    QByteArray cards;
    for (int i = 0; i < count; ++i) {
        // A line that starts with a space continues the one before it, so the PHOTO line and the
        // base64 pieces of up to 72 characters end with a break and a space. The empty line after
        // the last piece closes the data.
        cards += "BEGIN:VCARD\r\nVERSION:2.1\r\nN:Photo" + QByteArray::number(i)
            + "\r\nPHOTO;ENCODING=BASE64;TYPE=PNG:\r\n ";
        for (qsizetype at = 0; at < base64.size(); at += 72)
            cards += base64.mid(at, 72) + "\r\n ";
        cards += "\r\n\r\nEND:VCARD\r\n";
    }
    return cards;
}

void photos(QTextStream& out, double scale)
{
    // Both rounds run in the same process, hence the reset in each. Comparing 7 cards with 30
    // shows whether the peak grows with the number of photos.
    for (const int count : {7, 30}) {
        const QByteArray cards = photoCards(count, int(8000 * scale));
        resetPeak();
        const double before = peakMb();
        QElapsedTimer timer;
        timer.start();
        ContactDocument document;
        const int added = VcardReader(VcardImportContext()).importAllCards(cards, document);
        const double ms = timer.nsecsElapsed() / 1e6;
        qint64 kept = 0;
        for (const CAbonne& c : document.contacts)
            kept += c.photo.dib().size();
        out << "photos: " << count << " cards of " << int(8000 * scale) << " px PNG, " << cards.size() / 1024
            << " KB of vCard: " << added << " contacts, photos kept " << kept / (1024 * 1024) << " MB, peak +"
            << qRound(peakMb() - before) << " MB, " << qRound(ms) << " ms\n";
        out.flush();
    }
}

struct JpegError
{
    // Must stay the first member: jpegFail receives the address of pub and casts it back to the
    // whole JpegError to reach jump.
    jpeg_error_mgr pub{};
    std::jmp_buf jump{};
};

[[noreturn]] void jpegFail(j_common_ptr cinfo)
{
    // libjpeg does not allow error_exit to return, and its default handler ends the process, so
    // control jumps back to the setjmp in repeatedScans.
    std::longjmp(reinterpret_cast<JpegError*>(cinfo->err)->jump, 1);
}

// A progressive picture whose last scan is repeated until the file weighs `bytes`.
QByteArray repeatedScans(int side, qsizetype bytes)
{
    jpeg_compress_struct cinfo{};
    JpegError error;
    cinfo.err = jpeg_std_error(&error.pub);
    error.pub.error_exit = &jpegFail;
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    if (setjmp(error.jump)) {
        jpeg_destroy_compress(&cinfo);
        free(buffer);
        return {};
    }
    jpeg_create_compress(&cinfo);
    // libjpeg allocates the output itself; buffer and size are final after jpeg_finish_compress,
    // and freeing the buffer is left to the caller.
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = JDIMENSION(side);
    cinfo.image_height = JDIMENSION(side);
    cinfo.input_components = 1;
    cinfo.in_color_space = JCS_GRAYSCALE;
    // The defaults depend on in_color_space and clear any scan script, so the colour space comes
    // before them and the progression after.
    jpeg_set_defaults(&cinfo);
    jpeg_simple_progression(&cinfo);
    jpeg_start_compress(&cinfo, TRUE);
    // Uniform grey leaves the scans almost without data, so a repeat adds few bytes and many fit
    // into the wanted weight.
    std::vector<unsigned char> row(static_cast<size_t>(side), 128);
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW r = row.data();
        jpeg_write_scanlines(&cinfo, &r, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    QByteArray jpeg(reinterpret_cast<const char*>(buffer), qsizetype(size));
    free(buffer);
    // The last start-of-scan marker and its data, up to the end-of-image marker.
    const qsizetype lastScan = jpeg.lastIndexOf("\xFF\xDA");
    const qsizetype end = jpeg.size() - 2;
    const QByteArray scan = jpeg.mid(lastScan, end - lastScan);
    // Repeating stops before the total, with the two marker bytes, would reach `bytes`; a picture
    // already that heavy gets no extra scan.
    QByteArray out = jpeg.left(end);
    while (out.size() + scan.size() + 2 < bytes)
        out += scan;
    return out + "\xFF\xD9";
}

void jpeg(QTextStream& out, double scale)
{
    const QByteArray file = repeatedScans(int(2048 * scale), qsizetype(600 * 1024 * scale));
    const qsizetype scans = file.count("\xFF\xDA");
    resetPeak();
    const double before = peakMb();
    QElapsedTimer timer;
    timer.start();
    CImage image;
    const bool read = image.LoadFromMemory(file);
    out << "jpeg: " << file.size() / 1024 << " KB progressive, " << scans << " scans (limit " << JpegCodec::MaxScans
        << "): " << (read ? "read" : "refused") << " in " << qRound(timer.nsecsElapsed() / 1e6) << " ms, peak +"
        << qRound(peakMb() - before) << " MB\n";
}

void csv(QTextStream& out, double scale)
{
    QByteArray file;
    const qsizetype target = qsizetype(60.0 * 1024 * 1024 * scale);
    // The last row may run past the target; the spare 200 bytes keep it from forcing a second,
    // larger allocation.
    file.reserve(target + 200);
    file += "Nom,Prénom,Société,Adresse e-mail 1\r\n";
    for (int i = 0; file.size() < target; ++i) {
        file += "Nom" + QByteArray::number(i) + ",Prénom " + QByteArray::number(i % 97)
            + ",\"Société des eaux, vallée " + QByteArray::number(i % 1000) + "\",nom" + QByteArray::number(i)
            + "@exemple.fr\r\n";
    }
    TextFormat format;
    format.fields = {{TextFormat::Name, 1}, {TextFormat::FirstName, 1}, {TextFormat::Company, 1},
                     {TextFormat::Email, 1}};
    resetPeak();
    const double before = peakMb();
    QElapsedTimer timer;
    timer.start();
    ContactDocument document;
    const TextImporter::Result result = CsvImporter(format, {}).importBytes(file, document);
    // The file's own bytes are resident before the import and so not part of the increase. An
    // increase of 120 MB on a 60 MB file prints as 2.00.
    out << "csv: " << file.size() / (1024 * 1024) << " MB file, " << result.added << " contacts kept: peak +"
        << qRound(peakMb() - before) << " MB (" << QString::number((peakMb() - before) * 1024 * 1024 / file.size(), 'f', 2)
        << " x the file), " << qRound(timer.nsecsElapsed() / 1e6) << " ms\n";
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QByteArray only = argc > 1 ? QByteArray(argv[1]) : QByteArray();
    const double scale = argc > 2 ? QByteArray(argv[2]).toDouble() : 1.0;
    const struct
    {
        const char* name;
        void (*run)(QTextStream&, double);
    } cases[] = {{"photos", &photos}, {"jpeg", &jpeg}, {"csv", &csv}};
    for (const auto& c : cases) {
        if (!only.isEmpty() && only != c.name)
            continue;
        // Text still buffered at the fork would be copied into the child and printed twice.
        std::fflush(stdout);
        const pid_t child = ::fork();
        if (child == 0) {
            QTextStream out(stdout);
            c.run(out, scale);
            out.flush();
            // _exit runs no destructors and flushes no stdio buffers, so both flushes have to come
            // before it.
            std::fflush(stdout);
            ::_exit(0);
        }
        // Waiting here keeps the cases from running side by side and disturbing each other's
        // times. The status is not examined, so a case that dies does not stop the next.
        int status = 0;
        ::waitpid(child, &status, 0);
    }
    return 0;
}
