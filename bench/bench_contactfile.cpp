// Loading and saving a large contact file, next to a plain read and copy of the same bytes.
// Prints figures; asserts nothing.

#include "data/ArchiveWriter.h"
#include "data/ContactFile.h"
#include "data/DateNumber.h"

#include <QCoreApplication>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <algorithm>
#include <ctime>
#include <cstdio>
#include <fstream>
#include <optional>
#include <string>

namespace {

// The exit status compares the loaded contacts with this number.
constexpr int kContacts = 20000;
constexpr int kRounds = 9;

const char* const kNames[] = {"Martin", "Bernard", "Dubois", "Thomas", "Robert", "Richard", "Petit", "Durand",
                              "Leroy", "Moreau", "Simon", "Laurent", "Lefèvre", "Michel", "Garcia", "David",
                              "Bertrand", "Roux", "Vincent", "Fournier", "Morel", "Girard", "André", "Mercier"};
const char* const kFirstNames[] = {"Anne", "Éric", "Luc", "Marie", "Hélène", "Paul", "Jeanne", "Michel",
                                   "Sophie", "François", "Chloé", "Noël", "Zoé", "Jérôme", "Agnès", "Loïc"};
const char* const kStreets[] = {"rue des Lilas", "avenue de la République", "boulevard Voltaire", "place du Marché",
                                "chemin des Écoliers", "impasse du Moulin"};
const char* const kCities[] = {"75011 Paris", "69003 Lyon", "13001 Marseille", "31000 Toulouse", "67000 Strasbourg"};

// N is deduced from the array, so the index stays in range when a table grows. The table must be a
// real array, not a pointer, and its text UTF-8.
template <typename T, size_t N>
QString pick(QRandomGenerator& rng, const T (&items)[N])
{
    return QString::fromUtf8(items[rng.bounded(static_cast<quint32>(N))]);
}

// Builds an uncompressed 24-bit DIB in memory: a header of 40 bytes, then the pixel rows. The
// write order is the header's field order and must not change.
QByteArray photo(int side)
{
    ArchiveWriter ar;
    // DIB rows are padded to a multiple of 4 bytes. Side 96 gives 288, already a multiple; side 97
    // would give 291, rounded up to 292.
    const int row = (side * 3 + 3) & ~3;
    ar.writeDword(40);
    ar.writeInt32(side);
    ar.writeInt32(side);
    ar.writeWord(1);
    ar.writeWord(24);
    ar.writeDword(0);
    ar.writeDword(static_cast<quint32>(row * side));
    for (int i = 0; i < 4; ++i)
        ar.writeDword(0);
    QByteArray pixels(row * side, '\0');
    // As 7 is odd, the pattern runs through all 256 byte values before it repeats, so the picture
    // is not one flat run of zeros.
    for (qsizetype i = 0; i < pixels.size(); ++i)
        pixels[i] = static_cast<char>((i * 7) & 0xFF);
    ar.writeBytes(pixels);
    return ar.take();
}

ContactDocument makeDocument()
{
    // The fixed seed gives the same document on every run. An added or removed draw shifts all
    // values drawn after it, and the file size with them.
    QRandomGenerator rng(20261215);
    ContactDocument doc;
    const char* const lists[] = {"Amis", "Clients", "Famille", "Fournisseurs", "Voisins", "Club"};
    for (int i = 0; i < 6; ++i)
        doc.lists.append(CListe{QString::fromUtf8(lists[i]), quint64(1) << i});
    // Made once and given to every fiftieth contact: 400 pictures of 40 + 27648 bytes, about 11 MB
    // handed over in all.
    const QByteArray face = photo(96);
    doc.contacts.reserve(kContacts);
    for (int i = 0; i < kContacts; ++i) {
        CAbonne c;
        c.civility = QStringLiteral("M.");
        // The number rises every 24 contacts, so i = 50 gives a name ending in 2. Names may
        // repeat.
        c.name = pick(rng, kNames) + QString::number(i / 24);
        c.firstName = pick(rng, kFirstNames);
        c.annotation = i % 5 == 0 ? QStringLiteral("ancien collègue") : QString();
        c.profession = i % 3 == 0 ? QStringLiteral("ingénieur") : QString();
        c.company = i % 4 == 0 ? QStringLiteral("Société Anonyme des Exemples") : QString();
        c.printFlag = 1;
        // 0 to 63 covers every subset of the six lists above, none included. A seventh list would
        // need 128 here.
        c.listsMask = rng.bounded(64);
        if (i % 7 == 0)
            c.notes = QStringLiteral("Rappeler au sujet du devis.\r\nPréfère être joint le matin.");
        if (i % 50 == 0)
            c.photo.SetFromDib(face);
        const int phones = 1 + static_cast<int>(rng.bounded(4));
        for (int p = 0; p < phones; ++p) {
            CTelephone t;
            t.type = static_cast<quint16>(rng.bounded(8));
            // The upper bound is exclusive, so each group is 10 to 98 and always has two digits.
            t.number = QStringLiteral("%1 %2 %3 %4")
                           .arg(rng.bounded(10, 99))
                           .arg(rng.bounded(10, 99))
                           .arg(rng.bounded(10, 99))
                           .arg(rng.bounded(10, 99));
            t.countryId = 33;
            t.zone = QStringLiteral("1");
            c.phones.append(t);
        }
        const int addresses = 1 + static_cast<int>(rng.bounded(3));
        for (int a = 0; a < addresses; ++a) {
            CAdresse ad;
            // The first two addresses take a type from 0 to 2 and a third is always type 3, the
            // e-mail form. Only contacts with three addresses therefore have an e-mail.
            ad.type = static_cast<quint16>(a == 2 ? 3 : rng.bounded(3));
            if (ad.type == 3) {
                ad.text = c.firstName.toLower() + QStringLiteral("@example.org");
            } else {
                ad.firstLine = c.civility + u' ' + c.name;
                ad.text = QString::number(rng.bounded(1, 120)) + u' ' + pick(rng, kStreets) + QStringLiteral("\r\n")
                    + pick(rng, kCities);
                ad.countryId = 33;
            }
            c.addresses.append(ad);
        }
        CDateNaissance birth;
        // Days stop at 28 so that every month accepts them; years run from 1940 to 2009.
        birth.date = Dates::make(1 + static_cast<int>(rng.bounded(28)), 1 + static_cast<int>(rng.bounded(12)),
                                 1940 + static_cast<int>(rng.bounded(70)));
        birth.warnFlag = 1;
        birth.daysBefore = 7;
        c.dates.append(birth);
        if (i % 10 == 0)
            c.alarms.append(CAlarme{Dates::make(1, 1 + i % 12, 2027), QStringLiteral("Relance")});
        doc.contacts.append(std::move(c));
    }
    return doc;
}

// Returns one figure of /proc/self/status in kB, or -1 when the field is not found. The colon in
// the key keeps a longer field name from matching, and stol() skips the blanks and stops before
// the unit: "VmRSS:   51200 kB" gives 51200.
long kilobytes(const char* field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string key = std::string(field) + ":";
    while (std::getline(status, line)) {
        if (line.rfind(key, 0) == 0)
            return std::stol(line.substr(key.size()));
    }
    return -1;
}

void resetPeak()
{
    // On Linux, writing 5 here sets the peak, VmHWM, back to the present resident size. Without it
    // the peak would still include building and saving the document.
    std::ofstream("/proc/self/clear_refs") << "5";
}

// The CPU time of this thread, user and system: the machine may be shared with other work, and
// wall-clock figures would measure that work too. The files stay in the page cache.
double cpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

void line(const char* what, double seconds, qsizetype bytes, double reference)
{
    // With 50 MB in 0.1 s and a reference of 0.02 s this prints 500.0 MB/s and 5.00x. MB means a
    // million bytes here, while the memory lines divide kB by 1024.
    std::printf("%-28s %9.2f ms %9.1f MB/s %7.2fx\n", what, seconds * 1e3, static_cast<double>(bytes) / 1e6 / seconds,
                reference > 0 ? seconds / reference : 1.0);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bench.zka"));
    const QString copyPath = dir.filePath(QStringLiteral("copy.zka"));
    qsizetype size = 0;
    {
        // The block frees the generated document before memory is measured, so the baseline does
        // not include it.
        const ContactDocument doc = makeDocument();
        if (ContactFile::save(path, doc) != ContactFile::Result::Ok) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            return 1;
        }
        size = QFileInfo(path).size();
    }
    std::printf("%d contacts, file %.2f MB, best CPU time of %d rounds\n\n", kContacts, static_cast<double>(size) / 1e6, kRounds);

    // Memory first, on a quiet heap: the peak while one load runs.
    const long baseline = kilobytes("VmRSS");
    resetPeak();
    // Lives to the end of main(): the save and encode rounds write it, and the exit status checks
    // its size.
    ContactDocument loaded;
    if (ContactFile::load(path, loaded) != ContactFile::Result::Ok) {
        std::fprintf(stderr, "load failed\n");
        return 1;
    }
    const long peak = kilobytes("VmHWM");
    const long held = kilobytes("VmRSS");

    // The operations take turns in every round, so a busy machine slows them alike; each keeps
    // its best time. Documents are freed outside the clock.
    double plainRead = 1e9, plainWrite = 1e9, load = 1e9, loadFree = 1e9, decode = 1e9, save = 1e9, encode = 1e9;
    // Filled by the plain read and used by the plain write and the decode, so the plain read has
    // to come first in a round.
    QByteArray fileBytes;
    auto timed = [](double& best, auto&& f) {
        const double start = cpuSeconds();
        f();
        best = std::min(best, cpuSeconds() - start);
    };
    for (int round = 0; round < kRounds; ++round) {
        timed(plainRead, [&] {
            QFile f(path);
            f.open(QIODevice::ReadOnly);
            const QByteArray bytes = f.readAll();
            fileBytes = QByteArray(bytes.constData(), bytes.size()); // a real copy, not a shared one
        });
        timed(plainWrite, [&] {
            QFile f(copyPath);
            f.open(QIODevice::WriteOnly | QIODevice::Truncate);
            f.write(fileBytes);
        });
        {
            // Declared outside the timed lambda, so the load starts on an empty document and the
            // freeing at the end of the block is not counted.
            ContactDocument doc;
            timed(load, [&] { ContactFile::load(path, doc); });
        }
        {
            ContactDocument doc;
            timed(decode, [&] { ContactFile::read(fileBytes, doc); });
        }
        // What opening a file costs a program that ends right after (zorvik-cli info).
        timed(loadFree, [&] {
            // Inside the lambda this time: the destructor runs before the clock is read again, so
            // the gap to the plain load is the cost of freeing.
            ContactDocument doc;
            ContactFile::load(path, doc);
        });
        // Writes to the copy, leaving the file that the next round loads untouched.
        timed(save, [&] { ContactFile::save(copyPath, loaded); });
        QByteArray encoded;
        timed(encode, [&] { encoded = ContactFile::write(loaded); });
    }

    line("plain read + copy", plainRead, size, plainRead);
    line("load (read + decode)", load, size, plainRead);
    line("  decode from memory", decode, size, plainRead);
    line("load and free", loadFree, size, plainRead);
    line("plain write", plainWrite, size, plainRead);
    line("save (encode + safe write)", save, size, plainRead);
    line("  encode to memory", encode, size, plainRead);
    std::printf("\nmemory: before load %.1f MB resident, peak during load %.1f MB, after load %.1f MB\n",
                baseline / 1024.0, peak / 1024.0, held / 1024.0);
    // From 40000 to 100000 kB the rise is 58.6 MB; for a file of 40 million bytes that is 1.54x.
    std::printf("peak above the start: %.1f MB = %.2fx the file size (file bytes + decoded records)\n",
                (peak - baseline) / 1024.0, (peak - baseline) * 1024.0 / static_cast<double>(size));
    // Read after all rounds, so it covers the saves and encodes too, not just the first load.
    std::printf("VmHWM of the process: %ld kB\n", kilobytes("VmHWM"));
    return loaded.contacts.size() == kContacts ? 0 : 1;
}
