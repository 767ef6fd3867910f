// Interchange figures: 20000 contacts written as one vCard file each and read back, then as one
// delimited text file and read back, next to the time of merely opening and reading the same
// files. Checks that every accented character comes back.

#include "data/Collation.h"
#include "data/ContactDocument.h"
#include "interchange/TextExporter.h"
#include "interchange/TextImporter.h"
#include "interchange/VcardReader.h"
#include "interchange/VcardWriter.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QTemporaryDir>
#include <QTextStream>
#include <ctime>
#include <numeric>

namespace {

// Also the divisor behind the rates in line() and the length of the index list for the text
// export, so the three stay in step.
constexpr int Count = 20000;

// The writer and the reader both get this table, so id 33 goes out as "France" and comes back as
// 33. Any other id gives an empty name, any other name gives 0.
CountryLookup countries()
{
    CountryLookup lookup;
    lookup.nameOf = [](qint32 id) { return id == 33 ? QStringLiteral("France") : QString(); };
    lookup.idOf = [](const QString& name) { return name.compare(QLatin1String("France"), Qt::CaseInsensitive) == 0 ? 33 : 0; };
    return lookup;
}

ContactDocument generate()
{
    // The letters are chosen to expose a narrow encoding: Œ and the € of the notes are missing
    // from Latin-1, and the ł and ę of Wałęsa from Windows-1252 too.
    static const QStringList names = {QStringLiteral("Dupré"), QStringLiteral("Lefèvre"), QStringLiteral("Çelik"),
                                      QStringLiteral("Nørgaard"), QStringLiteral("Œuvray"), QStringLiteral("Müller"),
                                      QStringLiteral("Wałęsa"), QStringLiteral("Ibáñez")};
    static const QStringList firsts = {QStringLiteral("Élodie"), QStringLiteral("Jérôme"), QStringLiteral("Zoë"),
                                       QStringLiteral("François"), QStringLiteral("Łucja"), QStringLiteral("Anaïs")};
    ContactDocument doc;
    QList<CAbonne> contacts;
    contacts.reserve(Count);
    for (int i = 0; i < Count; ++i) {
        CAbonne c;
        // The five-digit number makes the name unique, which lost() relies on to pair contacts.
        // For i = 42, 42 % 8 = 2 and 42 % 6 = 0 give "Çelik 00042" and "Élodie".
        c.name = names[i % names.size()] + QStringLiteral(" %1").arg(i, 5, 10, QLatin1Char('0'));
        c.firstName = firsts[i % firsts.size()];
        c.profession = QStringLiteral("Ingénieur d'étude");
        c.company = QStringLiteral("Société Générale des Eaux");
        c.notes = QStringLiteral("Rencontré à la fête\r\nTrès sympathique €");
        CAdresse mail;
        mail.type = CAdresse::Email;
        mail.text = QStringLiteral("contact%1@exemple.fr").arg(i);
        CAdresse postal;
        postal.type = CAdresse::Home;
        postal.firstLine = c.name + u' ' + c.firstName;
        postal.text = QStringLiteral("%1 allée des Érables\r\nBâtiment «B»\r\n75012 Paris").arg(i % 300);
        postal.countryId = 33;
        // lost() compares addresses by position: the mail address must come back as item 0 and the
        // postal one as item 1.
        c.addresses = {mail, postal};
        CTelephone phone;
        phone.type = CTelephone::Mobile;
        phone.number = QStringLiteral("06 %1").arg(i);
        c.phones = {phone};
        contacts.append(c);
    }
    // The order comes from Collation, so the locale has to be set before generate() is called, as
    // main does.
    std::sort(contacts.begin(), contacts.end(), [](const CAbonne& a, const CAbonne& b) {
        return Collation::compareNames(a.name, a.firstName, b.name, b.firstName) < 0;
    });
    doc.contacts = contacts;
    return doc;
}

// The number of contacts whose texts did not come back exactly.
int lost(const ContactDocument& original, const ContactDocument& back, bool withNotes)
{
    // The map holds pointers into back.contacts, which stay valid because that list is not changed
    // while the map lives.
    QHash<QString, const CAbonne*> byName;
    for (const CAbonne& c : back.contacts)
        byName.insert(c.name + u'\x1f' + c.firstName, &c);
    int differences = 0;
    for (const CAbonne& c : original.contacts) {
        // The separator keeps "ab" + "c" apart from "a" + "bc". A contact that did not come back
        // yields a null pointer and counts as lost.
        const CAbonne* r = byName.value(c.name + u'\x1f' + c.firstName);
        // The size checks stand before the indexing, so a contact with a missing address or phone
        // counts as different instead of being read out of range.
        const bool same = r && r->profession == c.profession && r->company == c.company
            && (!withNotes || r->notes == c.notes) && r->addresses.size() == 2 && r->addresses[0].text == c.addresses[0].text
            && r->addresses[1].text == c.addresses[1].text && r->phones.size() == 1 && r->phones[0].number == c.phones[0].number;
        if (!same)
            ++differences;
    }
    return differences;
}

// The machine is shared: the process's own CPU time tells more than the wall clock when it is busy.
qint64 cpuNs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    // The seconds are widened before the multiplication so that the product is computed in 64
    // bits. The clock sums all threads of the process, so CPU time can exceed wall time.
    return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
}

struct Stopwatch
{
    QElapsedTimer wall;
    qint64 cpu = 0;
    void start()
    {
        cpu = cpuNs();
        wall.start();
    }
    // Wall and CPU nanoseconds since start.
    std::pair<qint64, qint64> elapsed() const { return {wall.nsecsElapsed(), cpuNs() - cpu}; }
};

QString line(const char* what, std::pair<qint64, qint64> t, bool withRate = true)
{
    QString text = QStringLiteral("  %1 %2 ms wall, %3 ms CPU").arg(QLatin1String(what), -20).arg(t.first / 1e6, 8, 'f', 1).arg(t.second / 1e6, 8, 'f', 1);
    // With 500 ms of CPU, 20000 * 1e9 / 5e8 gives 40000 contacts/s. A CPU time of zero prints 0
    // instead of dividing by it.
    if (withRate)
        text += QStringLiteral("  (%1 contacts/s by CPU)").arg(t.second > 0 ? Count * 1e9 / double(t.second) : 0.0, 0, 'f', 0);
    return text + u'\n';
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    Collation::setLocaleName(QStringLiteral("french"));
    const ContactDocument doc = generate();
    QTemporaryDir dir;
    Stopwatch timer;

    // vCard: card texts alone, then the files.
    VcardExportOptions options;
    options.onlyWithEmail = false;
    // Notes, addresses and phones all have to be exported, since lost() checks each of them after
    // the way back.
    options.notes = true;
    options.addresses = VcardExportOptions::AllItems;
    options.phones = VcardExportOptions::AllItems;
    options.directory = dir.filePath(QStringLiteral("cards"));
    QDir().mkpath(options.directory);
    const VcardWriter writer(options, countries());
    // Building the texts alone first gives a figure to hold against the next pass, which also
    // writes the files. Summing the sizes uses the result of card() and supplies the KiB printed
    // below.
    timer.start();
    qsizetype bytes = 0;
    for (const CAbonne& c : doc.contacts)
        bytes += writer.card(c).size();
    const auto cardsNs = timer.elapsed();
    timer.start();
    const VcardWriter::Report report = writer.exportContacts(doc.contacts);
    const auto exportNs = timer.elapsed();
    out << "vCard export: " << report.files.size() << " files, " << bytes / 1024 << " KiB\n";
    out << line("card texts only", cardsNs) << line("cards + files", exportNs);

    // Listed once, outside the timed parts, so that the three reading passes go through the same
    // files in the same order.
    const QStringList files = QDir(options.directory).entryList(QDir::Files, QDir::Name);
    timer.start();
    qsizetype readBytes = 0;
    for (const QString& name : files) {
        QFile file(options.directory + u'/' + name);
        if (file.open(QIODevice::ReadOnly))
            readBytes += file.readAll().size();
    }
    const auto readNs = timer.elapsed();
    VcardImportContext context;
    context.countries = countries();
    const VcardReader reader(context);
    ContactDocument back;
    timer.start();
    // All files go into one document, which grows from empty to the full set, so the cost of
    // inserting into a long list is part of this time.
    for (const QString& name : files)
        reader.importFile(options.directory + u'/' + name, back);
    const auto importNs = timer.elapsed();
    timer.start();
    ContactDocument parsedOnly;
    // Reads and parses without adding to a document; the gap between this time and the import
    // above is roughly the price of insertion.
    for (const QString& name : files) {
        if (const std::optional<QByteArray> data = VcardReader::readFile(options.directory + u'/' + name))
            reader.parseCard(*data);
    }
    const auto parseNs = timer.elapsed();
    out << "vCard import: " << back.contacts.size() << " contacts from " << files.size() << " files (" << readBytes / 1024 << " KiB)\n";
    out << line("open + read only", readNs, false) << line("read + parse", parseNs) << line("import + insertion", importNs);
    out << "  contacts with a lost or changed character: " << lost(doc, back, true) << '\n';

    // Delimited text, one file.
    TextFormat format;
    // Export and import share this format, so the columns are read back in the order they were
    // written.
    format.fields = {{TextFormat::Name, 1}, {TextFormat::FirstName, 1}, {TextFormat::Profession, 1}, {TextFormat::Company, 1},
                     {TextFormat::Email, 1}, {TextFormat::FirstLine, 1}, {TextFormat::PostalAddress, 1}, {TextFormat::Phone, 1},
                     {TextFormat::Notes, 1}};
    format.fieldSeparator = QStringLiteral(";");
    TextExporter::Options exportOptions;
    // Notes and postal addresses contain line breaks, which a file of one line per contact cannot
    // hold as they are.
    exportOptions.symbolizeCr = true;
    QList<int> all(Count);
    // Fills the list with 0 to 19999, the index of every contact in doc, so that the whole
    // document is saved.
    std::iota(all.begin(), all.end(), 0);
    const QString textPath = dir.filePath(QStringLiteral("contacts.txt"));
    timer.start();
    TextExporter(format, exportOptions).save(textPath, doc, all);
    const auto textExportNs = timer.elapsed();
    timer.start();
    QFile textFile(textPath);
    textFile.open(QIODevice::ReadOnly);
    const qsizetype textBytes = textFile.readAll().size();
    textFile.close();
    const auto textReadNs = timer.elapsed();
    ContactDocument textBack;
    timer.start();
    const TextImporter::Result result = TextImporter(format, {}).importFile(textPath, textBack);
    const auto textImportNs = timer.elapsed();
    out << "Text: " << textBytes / 1024 << " KiB, " << result.added << " contacts back\n";
    out << line("export", textExportNs) << line("open + read only", textReadNs, false) << line("import", textImportNs);
    // The same comparison as for the vCards, notes included, so the two counts can be set side by
    // side.
    out << "  contacts with a lost or changed character: " << lost(doc, textBack, true) << '\n';
    return 0;
}
