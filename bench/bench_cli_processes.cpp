// Whole-process figures of zorvik-cli, start-up and save included, as a user running it sees
// them: 20000 cards imported from one vCard 2.1 file, from one vCard 3.0 file and from 20000
// one-card files, the export of 20000 one-card files, and `info` on a 20000-contact file next to
// an empty one. Usage: bench_cli_processes [path/to/zorvik-cli] (default: the one of this build).

#include "data/Collation.h"
#include "data/ContactDocument.h"
#include "data/ContactFile.h"
#include "interchange/VcardWriter.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>

#include <sys/resource.h>

#include <algorithm>
#include <functional>

namespace {

// The factor 7919 in generate() shares no divisor with 20000, so each card gets its own number. A
// new value must keep that true, and the row labels in main() spell 20000 out as text.
constexpr int Count = 20000;
constexpr int Rounds = 3;

// Builds the same contacts on every run. cards30() reads them by position: addresses[0] must stay
// the e-mail, addresses[1] the postal address and phones[0] the mobile number.
QList<CAbonne> generate()
{
    static const QStringList names = {QStringLiteral("Dupré"),   QStringLiteral("Lefèvre"), QStringLiteral("Çelik"),
                                      QStringLiteral("Nørgaard"), QStringLiteral("Œuvray"), QStringLiteral("Müller"),
                                      QStringLiteral("Garcia"),  QStringLiteral("Ibáñez")};
    static const QStringList firsts = {QStringLiteral("Élodie"), QStringLiteral("Jérôme"), QStringLiteral("Zoë"),
                                       QStringLiteral("François"), QStringLiteral("Anaïs"), QStringLiteral("Paul")};
    QList<CAbonne> contacts;
    contacts.reserve(Count);
    for (int i = 0; i < Count; ++i) {
        CAbonne c;
        // Shuffled, as an address book exported by another program is not in our order.
        const int n = (i * 7919) % Count;
        // For i = 1, n is 7919: 7919 % 8 = 7 picks "Ibáñez", giving "Ibáñez 07919", and 7919 % 6 =
        // 5 picks "Paul". The five-digit number keeps all names distinct.
        c.name = names[n % names.size()] + QStringLiteral(" %1").arg(n, 5, 10, QLatin1Char('0'));
        c.firstName = firsts[n % firsts.size()];
        c.profession = QStringLiteral("Ingénieur d'étude");
        c.company = QStringLiteral("Société Générale des Eaux");
        c.notes = QStringLiteral("Rencontré à la fête, très sympathique");
        CAdresse mail;
        mail.type = CAdresse::Email;
        mail.text = QStringLiteral("contact%1@exemple.fr").arg(n);
        CAdresse postal;
        postal.type = CAdresse::Home;
        // The line break parts street from town; cards30() turns it into the separator between two
        // ADR components.
        postal.text = QStringLiteral("%1 allée des Érables\r\n75012 Paris").arg(n % 300);
        postal.countryId = 33;
        c.addresses = {mail, postal};
        CTelephone phone;
        phone.type = CTelephone::Mobile;
        // Two digits only, so the 20000 contacts share 100 phone numbers.
        phone.number = QStringLiteral("06 12 34 %1").arg(n % 100, 2, 10, QLatin1Char('0'));
        c.phones = {phone};
        contacts.append(c);
    }
    return contacts;
}

QByteArray escaped30(const QString& text)
{
    QString out = text;
    // Backslashes are doubled first. Done later, this would also double the ones put before commas
    // and semicolons: `a,b` must become `a\,b`, not `a\\,b`.
    out.replace(u'\\', QLatin1String("\\\\")).replace(u',', QLatin1String("\\,")).replace(u';', QLatin1String("\\;"));
    // Runs after the doubling for the same reason, so the backslash of `\n` stays single.
    out.replace(QLatin1String("\r\n"), QLatin1String("\\n"));
    return out.toUtf8();
}

// The same contacts as one vCard 3.0 file in UTF-8, as address books export them.
QByteArray cards30(const QList<CAbonne>& contacts)
{
    QByteArray out;
    for (const CAbonne& c : contacts) {
        out += "BEGIN:VCARD\r\nVERSION:3.0\r\n";
        // N has five components; the three after the first name are left empty.
        out += "N:" + escaped30(c.name) + ';' + escaped30(c.firstName) + ";;;\r\n";
        out += "FN:" + escaped30(c.firstName + u' ' + c.name) + "\r\n";
        out += "TITLE:" + escaped30(c.profession) + "\r\n";
        out += "ORG:" + escaped30(c.company) + "\r\n";
        out += "NOTE:" + escaped30(c.notes) + "\r\n";
        out += "EMAIL;TYPE=INTERNET:" + escaped30(c.addresses[0].text) + "\r\n";
        // The escaped line break becomes a semicolon, so "119 allée des Érables" lands in the
        // street component and "75012 Paris" in the town. Region and postcode stay empty, and the
        // country is fixed since every contact has the same countryId.
        out += "ADR;TYPE=HOME:;;" + escaped30(c.addresses[1].text).replace("\\n", ";") + ";;;France\r\n";
        out += "TEL;TYPE=CELL:" + escaped30(c.phones[0].number) + "\r\n";
        out += "END:VCARD\r\n";
    }
    return out;
}

double childCpuSeconds()
{
    // RUSAGE_CHILDREN adds up children that have ended and been waited for. A reading is therefore
    // only useful as a difference, the second one taken after the process has finished.
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

struct Figure
{
    // Large enough that the first round replaces it through std::min. A failed run returns it
    // unchanged, so 1e9 in the table means there was no measurement.
    double wall = 1e9;
    double cpu = 1e9;
};

// Best wall and CPU time of a few runs; before each run `prepare` puts the files back in place.
Figure run(const QString& program, const QStringList& arguments, const std::function<void()>& prepare, QString* output = nullptr)
{
    Figure best;
    for (int round = 0; round < Rounds; ++round) {
        // Runs before either clock is read, so putting the files back is not counted.
        prepare();
        QProcess process;
        // Error text joins the normal output, so a failure message can show whatever the program
        // printed on either stream.
        process.setProcessChannelMode(QProcess::MergedChannels);
        const double cpuBefore = childCpuSeconds();
        QElapsedTimer timer;
        timer.start();
        process.start(program, arguments);
        // -1 lifts QProcess's default limit of 30 seconds. The wait must also come before the
        // second CPU reading, which would otherwise miss this child.
        process.waitForFinished(-1);
        const double wall = double(timer.nsecsElapsed()) / 1e9;
        const double cpu = childCpuSeconds() - cpuBefore;
        const QString text = QString::fromUtf8(process.readAll()).trimmed();
        // One failure ends all rounds of this figure; main() still goes on to the next one.
        if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
            QTextStream(stderr) << "failed: " << arguments.first() << ": " << text.left(400) << '\n';
            return {};
        }
        // The text was trimmed above, so the last section is the last line with content: "a\nb\n"
        // gives "b". Each round overwrites the one before.
        if (output)
            *output = text.section(u'\n', -1);
        // The two minima are taken separately and may come from different rounds.
        best.wall = std::min(best.wall, wall);
        best.cpu = std::min(best.cpu, cpu);
    }
    return best;
}

void print(QTextStream& out, const char* what, const Figure& f, double goal, const QString& note = {})
{
    // Each arg() replaces the lowest marker still left. The note holds program output and goes in
    // last, so a "%1" inside it cannot be taken for a marker.
    out << QStringLiteral("  %1 %2 s wall %3 s CPU   goal %4 s   %5\n")
               .arg(QLatin1String(what), -34)
               .arg(f.wall, 6, 'f', 3)
               .arg(f.cpu, 6, 'f', 3)
               .arg(goal, 0, 'f', 2)
               .arg(note);
}

} // namespace

// All input is made once in a temporary folder: both vCard files, the one-card files and the full
// and empty contact files. Only then do the timed runs start, so a failed preparation returns 1
// before any figure is printed.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    const QString cli = argc > 1 ? QString::fromLocal8Bit(argv[1])
                                 : QCoreApplication::applicationDirPath() + QStringLiteral("/../src/cli/zorvik-cli");
    if (!QFile::exists(cli)) {
        QTextStream(stderr) << "zorvik-cli not found: " << cli << '\n';
        return 1;
    }
    Collation::setLocaleName(QStringLiteral("french"));
    QTemporaryDir dir;
    // With ZORVIK_BENCH_KEEP set the generated files stay for a profiler to run on.
    if (qEnvironmentVariableIsSet("ZORVIK_BENCH_KEEP")) {
        dir.setAutoRemove(false);
        out << "files kept in " << dir.path() << '\n';
    }
    // The program's settings go to the temporary folder, not the user's.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir.filePath(QStringLiteral("config"))));

    const QList<CAbonne> contacts = generate();
    VcardExportOptions options;
    options.onlyWithEmail = false;
    options.notes = true;
    // The writer keeps a copy of the options: the cards' folder is set before it is made.
    options.directory = dir.filePath(QStringLiteral("cards"));
    CountryLookup france;
    // 33 is the one countryId that generate() hands out; any other id gets an empty name.
    france.nameOf = [](qint32 id) { return id == 33 ? QStringLiteral("France") : QString(); };
    const VcardWriter writer(options, france);
    QByteArray all21;
    for (const CAbonne& c : contacts)
        all21 += writer.card(c);
    const QString file21 = dir.filePath(QStringLiteral("all21.vcf"));
    const QString file30 = dir.filePath(QStringLiteral("all30.vcf"));
    QFile f21(file21), f30(file30);
    if (!f21.open(QIODevice::WriteOnly) || f21.write(all21) != all21.size() || !f30.open(QIODevice::WriteOnly)
        || f30.write(cards30(contacts)) < 0)
        return 1;
    // Closing flushes the buffered bytes, which the child processes and the size printed below
    // depend on.
    f21.close();
    f30.close();
    QDir().mkpath(options.directory);
    // Anything but one file per contact stops the bench, as the import of one-card files would
    // then measure less work.
    if (writer.exportContacts(contacts).files.size() != Count)
        return 1;
    QStringList cardFiles;
    // entryList() returns bare names, so the folder is put in front of each.
    for (const QString& name : QDir(options.directory).entryList(QDir::Files, QDir::Name))
        cardFiles.append(options.directory + u'/' + name);

    ContactDocument full;
    full.insertContacts(contacts);
    const QString fullPath = dir.filePath(QStringLiteral("full.zka"));
    const QString emptyPath = dir.filePath(QStringLiteral("empty.zka"));
    if (ContactFile::save(fullPath, full) != ContactFile::Result::Ok || ContactFile::save(emptyPath, ContactDocument()) != ContactFile::Result::Ok)
        return 1;

    const QString target = dir.filePath(QStringLiteral("target.zka"));
    // Each import round starts from an empty contact file; otherwise later rounds would add to the
    // cards of earlier ones.
    const auto freshTarget = [&] {
        QFile::remove(target);
        ContactFile::save(target, ContactDocument());
    };
    const QString exportDir = dir.filePath(QStringLiteral("export"));
    const auto freshExportDir = [&] {
        QDir(exportDir).removeRecursively();
        QDir().mkpath(exportDir);
    };
    const auto nothing = [] {};

    out << Count << " contacts; " << all21.size() / 1024 << " KiB of vCard 2.1, " << QFileInfo(file30).size() / 1024
        << " KiB of vCard 3.0, contact file " << QFileInfo(fullPath).size() / 1024 << " KiB; best of " << Rounds << " runs\n";
    QString said;
    Figure f = run(cli, {QStringLiteral("import-vcard"), target, file21, QStringLiteral("--all-cards")}, freshTarget, &said);
    print(out, "import one 2.1 file (--all-cards)", f, 0.44, said);
    f = run(cli, {QStringLiteral("import-vcard"), target, file30, QStringLiteral("--all-cards")}, freshTarget, &said);
    print(out, "import one 3.0 file (--all-cards)", f, 0.44, said);
    // All 20000 paths travel on one command line, whose total size the system limits. A larger
    // Count or a longer temporary path uses up that room.
    f = run(cli, QStringList{QStringLiteral("import-vcard"), target} + cardFiles, freshTarget, &said);
    print(out, "import 20000 one-card files", f, 1.15, said);
    f = run(cli, {QStringLiteral("export-vcard"), fullPath, exportDir, QStringLiteral("--without-email"), QStringLiteral("--notes")},
            freshExportDir, &said);
    print(out, "export 20000 one-card files", f, 0.66, said);
    const Figure info = run(cli, {QStringLiteral("info"), fullPath}, nothing);
    const Figure empty = run(cli, {QStringLiteral("info"), emptyPath}, nothing);
    print(out, "info, 20000 contacts", info, 0);
    print(out, "info, empty file", empty, 0);
    // Both runs pay the same start-up cost, so subtracting leaves the contacts' share: 0.120 s
    // less 0.040 s prints as 80.0 ms.
    out << QStringLiteral("  load and free of 20000 contacts (difference): %1 ms CPU (goal 80 ms)\n")
               .arg((info.cpu - empty.cpu) * 1e3, 0, 'f', 1);
    return 0;
}
