// export-vcard, import-vcard, export-ldif, export-text and import-text: the interchange formats
// from the command line.

#include "Command.h"

#include "app/DateText.h"
#include "app/SettingsStore.h"
#include "data/ContactFile.h"
#include "data/SafeSave.h"
#include "interchange/CsvExporter.h"
#include "interchange/CsvImporter.h"
#include "interchange/LdifWriter.h"
#include "interchange/TextExporter.h"
#include "interchange/TextImporter.h"
#include "interchange/Vcard30Writer.h"
#include "interchange/VcardReader.h"
#include "interchange/VcardWriter.h"
#include "telephony/CountryTable.h"

#include <QDir>
#include <QFileInfo>

namespace {

using Cli::Exit;
using Cli::oneLine;

// Imports may start a contact file of their own.
bool loadOrCreate(const QString& path, ContactDocument& document, Cli::Countries& countries, QTextStream& err)
{
    // A missing file counts as success with the document left as the caller made it, so the import
    // fills a new one and the later save creates it. A file that exists has to load: treating a
    // failed load as a new document would let the save replace its contacts.
    if (!QFileInfo::exists(path)) {
        // A file another program creates meanwhile is not overwritten either.
        document.stamp = FileStamp::of(path);
        return true;
    }
    return Cli::loadContacts(path, document, countries, err);
}

// Every contact in one file as vCard 3.0 in UTF-8, the form address books import today; the
// options choose the fields as for the 2.1 files.
Exit exportOneVcardFile(VcardExportOptions options, const QList<CAbonne>& contacts,
                        const CountryTable& countries, QTextStream& out, QTextStream& err)
{
    // Despite its name, options.directory holds the path of the output file here; execute stores
    // the second argument there for both kinds of export.
    QString target = options.directory;
    // Only a name without a suffix is completed: "cards" becomes "cards.vcf", while "cards.txt"
    // stays as it is. "my.cards" also counts as having a suffix and is kept.
    if (QFileInfo(target).suffix().isEmpty())
        target += QStringLiteral(".vcf");
    const CountryLookup lookup = CountryLookup::fromTable(countries);
    // This writer serves only for skips(), the rule that leaves contacts out; the text of the
    // cards comes from the vCard 3.0 writer below. Both are built from the same options and
    // lookup.
    const VcardWriter rules(options, lookup);
    const Vcard30Writer writer(options, lookup);
    QByteArray bytes;
    int cards = 0;
    for (const CAbonne& contact : contacts) {
        if (rules.skips(contact))
            continue;
        // Set afresh for each contact, so one failed photo is not reported again for the next. A
        // failed photo gives a message on err, but the card is still kept and counted, and the
        // exit code does not change.
        bool photoFailed = false;
        bytes += writer.card(contact, QString(), &photoFailed);
        if (photoFailed)
            err << "zorvik-cli: " << oneLine(VcardWriter::photoFailureText(contact)) << '\n';
        ++cards;
    }
    // The cards are gathered in memory and saved in one call, so nothing is written to the target
    // before the last card is built.
    if (SafeSave::save(target, bytes) != SafeSave::Status::Ok) {
        Cli::report(err, target, Cli::text(1084));
        return Exit::Failure;
    }
    out << target << '\n';
    out << cards << " carte(s) écrite(s) / card(s) written\n";
    return Exit::Success;
}

// Copies the contacts in the order of the indices, which must be valid for this document since
// they are not checked here. Positions change on the way: with indices {4, 7}, contacts[1] is
// document contact 7. Whatever later reports a position in the result must be looked up in this
// list, not in the document.
QList<CAbonne> chosenContacts(const ContactDocument& document, const QList<int>& indices)
{
    QList<CAbonne> contacts;
    contacts.reserve(indices.size());
    for (const int index : indices)
        contacts.append(document.contacts[index]);
    return contacts;
}

// Both kinds of export share the options, the loading and the choice of contacts; they part only
// at the end of execute. With --one-file the work goes to exportOneVcardFile, otherwise
// VcardWriter fills a folder and its report is turned into messages and an exit code.
class ExportVcardCommand final : public Cli::Command
{
public:
    ExportVcardCommand()
        : Command(QStringLiteral("export-vcard"),
                  QStringLiteral(
                      "un fichier vCard 2.1 par abonné, ou avec --one-file un seul fichier vCard 3.0 (UTF-8) "
                      "/ one vCard 2.1 file per contact, or with --one-file one vCard 3.0 (UTF-8) file "
                      "holding them all"))
    {
        addPositional({QStringLiteral("FILE.zka"), QStringLiteral("the contact file")});
        addPositional(
            {QStringLiteral("DIR|OUT.vcf"),
             QStringLiteral("the folder of the cards (created when missing), or with --one-file the file "
                            "(.vcf added without an extension)")});
        addFlag(QStringLiteral("one-file"), QStringLiteral("write every card in one vCard 3.0 file"));
        addFlag(QStringLiteral("settings"),
                QStringLiteral("start from the vCard options the window saved in the user's settings"));
        // The range shown here, as for the numbered options below, is only help text. The limits
        // that count are those passed to args.number in execute, so the two must be changed
        // together.
        addValue(QStringLiteral("name-format"), QStringLiteral("0-3"),
                 QStringLiteral("the form of the name (FN)"));
        addValue(QStringLiteral("emails"), QStringLiteral("0-2"), QStringLiteral("which e-mail addresses"));
        addValue(QStringLiteral("urls"), QStringLiteral("0-2"), QStringLiteral("which web addresses"));
        addValue(QStringLiteral("addresses"), QStringLiteral("0-3"),
                 QStringLiteral("which postal addresses"));
        addValue(QStringLiteral("phones"), QStringLiteral("0-3"), QStringLiteral("which phones"));
        addValue(QStringLiteral("photo-format"), QStringLiteral("0-6"),
                 QStringLiteral("the format of the photos"));
        addFlag(QStringLiteral("without-email"),
                QStringLiteral("also the contacts without an e-mail address (left out by default)"));
        addFlag(QStringLiteral("no-title"), QStringLiteral("leave out the profession (TITLE)"));
        addFlag(QStringLiteral("no-org"), QStringLiteral("leave out the company and service (ORG)"));
        addFlag(QStringLiteral("no-mozilla-html"), QStringLiteral("leave out the Mozilla HTML mail flag"));
        addFlag(QStringLiteral("birthday"), QStringLiteral("add the birthday (BDAY)"));
        addFlag(QStringLiteral("notes"), QStringLiteral("add the notes (NOTE)"));
        addFlag(QStringLiteral("photo"), QStringLiteral("add the photo (PHOTO)"));
        addFlag(QStringLiteral("voice"), QStringLiteral("add the voice (SOUND)"));
        addFlag(QStringLiteral("pgp"), QStringLiteral("add the PGP keys (KEY)"));
        addFlag(QStringLiteral("icq"), QStringLiteral("add the ICQ numbers"));
        // Without a selection option the whole contact file is exported.
        addSelectionOptions(Cli::WhenNoneChosen::EveryContact);
        addDataFileOptions();
    }

protected:
    Exit execute(const Cli::Arguments& args, QTextStream& out, QTextStream& err) const override
    {
        // The options are built in layers: the defaults of the structure, then the saved settings
        // if asked for, then the command line. Loading the settings any later would overwrite what
        // the user typed.
        VcardExportOptions o;
        if (args.isSet(QStringLiteral("settings")))
            o = VcardExportOptions::load(SettingsStore());
        // The chain stops at the first number refused, before the contact file is opened.
        if (!args.number(QStringLiteral("name-format"), o.nameFormat, 0, 3) ||
            !args.number(QStringLiteral("emails"), o.emails, 0, 2) ||
            !args.number(QStringLiteral("urls"), o.urls, 0, 2) ||
            !args.number(QStringLiteral("addresses"), o.addresses, 0, 3) ||
            !args.number(QStringLiteral("phones"), o.phones, 0, 3) ||
            !args.number(QStringLiteral("photo-format"), o.photoFormat, 0, 6))
            return Exit::Usage;
        // The flag and the field have opposite senses: --without-email clears onlyWithEmail, so it
        // brings in more contacts, not fewer. The "no-" flags below likewise clear the field they
        // name.
        if (args.isSet(QStringLiteral("without-email")))
            o.onlyWithEmail = false;
        if (args.isSet(QStringLiteral("no-title")))
            o.profession = false;
        if (args.isSet(QStringLiteral("no-org")))
            o.companyService = false;
        if (args.isSet(QStringLiteral("no-mozilla-html")))
            o.mozillaHtml = false;
        // The |= can only switch a field on. With --settings, a photo choice saved as true stays
        // true when --photo is absent; a plain assignment would wipe it.
        o.birthday |= args.isSet(QStringLiteral("birthday"));
        o.notes |= args.isSet(QStringLiteral("notes"));
        o.photo |= args.isSet(QStringLiteral("photo"));
        o.voice |= args.isSet(QStringLiteral("voice"));
        o.pgpKeys |= args.isSet(QStringLiteral("pgp"));
        o.icq |= args.isSet(QStringLiteral("icq"));
        const bool oneFile = args.isSet(QStringLiteral("one-file"));

        Cli::Countries countries(args.countryFiles());
        ContactDocument document;
        if (!Cli::loadContacts(args.positional(0), document, countries, err))
            return Exit::Failure;
        // Set after the settings were loaded, so the path given on the command line replaces any
        // directory that came with them.
        o.directory = args.positional(1);
        QList<int> indices;
        // The choice is made against the loaded document, so it has to follow loadContacts. A
        // refused choice returns before any folder or file is created.
        if (!args.chooseContacts(document, indices))
            return Exit::Usage;
        const QList<CAbonne> contacts = chosenContacts(document, indices);
        const CountryTable& table = countries.tableOrWarn(err);
        if (oneFile)
            return exportOneVcardFile(o, contacts, table, out, err);

        // The cards go into a folder of their own, made when it is not there yet.
        if (!QFileInfo(o.directory).isDir() && !QDir().mkpath(o.directory)) {
            // mkpath also creates missing parent folders, so this point is reached when some level
            // cannot be made, for instance because a plain file already has that name.
            Cli::report(err, o.directory,
                        QStringLiteral("dossier impossible à créer / the folder cannot be created"));
            return Exit::Failure;
        }
        const VcardWriter::Report report =
            VcardWriter(o, CountryLookup::fromTable(table)).exportContacts(contacts);
        // The report gives positions in the list handed to exportContacts, hence contacts[failed]
        // and not document.contacts[failed].
        for (const int failed : report.photoFailures)
            err << "zorvik-cli: " << oneLine(VcardWriter::photoFailureText(contacts[failed])) << '\n';
        // The files are listed before the error check below, so that after an export that broke
        // off the user still sees which cards were written.
        for (const QString& file : report.files)
            out << file << '\n';
        out << report.files.size() << " carte(s) écrite(s) / card(s) written\n";
        if (report.messageId != 0) {
            Cli::report(err, o.directory, Cli::text(report.messageId));
            // An error with nothing written is a Failure; with two cards already in the folder it
            // is Incomplete, which tells a script that some output exists.
            return report.files.isEmpty() ? Exit::Failure : Exit::Incomplete;
        }
        // Leaving these contacts out is the normal rule, so it is a note on out and the exit stays
        // Success. It is printed only when the export had no error message.
        if (report.skipped > 0)
            out << report.skipped
                << " abonné(s) sans adresse e-mail laissé(s) de côté (--without-email les prend) / "
                   "contact(s) "
                   "without an e-mail address left out (--without-email takes them)\n";
        return Exit::Success;
    }
};

// Adds cards to a contact file under a lock: lock, load or start the document, merge all the card
// files, then save once. The outcome of each card file is weighed into one exit code at the end.
class ImportVcardCommand final : public Cli::Command
{
public:
    ImportVcardCommand()
        : Command(QStringLiteral("import-vcard"),
                  QStringLiteral(
                      "ajoute la première (ou chaque) carte de chaque fichier / adds the first (or every) "
                      "card of each file"))
    {
        addPositional(
            {QStringLiteral("FILE.zka"),
             QStringLiteral("the contact file that receives them (created when it does not exist)")});
        // At least one card file is required, and the -1 sets no upper limit.
        addPositional({QStringLiteral("CARD.vcf"), QStringLiteral("the vCard files"), 1, -1});
        addFlag(QStringLiteral("all-cards"), QStringLiteral("every card of each file, not only the first"));
        addTargetListOptions();
        addDataFileOptions();
    }

protected:
    Exit execute(const Cli::Arguments& args, QTextStream& out, QTextStream& err) const override
    {
        const QString path = args.positional(0);
        // Drops the contact file from the arguments, so that files[i] and outcomes[i] below speak
        // of the same card file.
        const QStringList files = args.positional().mid(1);
        Cli::Countries countries(args.countryFiles());
        ContactDocument document;
        // The lock comes before the load and stays in scope past the save. If the file were read
        // first, a change saved by another program in between would be lost when this document is
        // written back.
        ContactFileLock lock(path);
        if (!Cli::lockForChange(lock, err))
            return Exit::Refused;
        if (!loadOrCreate(path, document, countries, err))
            return Exit::Failure;

        // Filled completely before the reader is built from it. The target list needs the loaded
        // document, so this part cannot move above loadOrCreate; an unusable list ends the run
        // before any card is read.
        VcardImportContext context;
        context.countries = CountryLookup::fromTable(countries.tableOrWarn(err));
        context.defaultEnvelopeFormat =
            args.settings().setting(QStringLiteral("DefaultEnveloppeAdr"), QString());
        if (!Cli::targetList(args, document, context.listBit))
            return Exit::Usage;
        const VcardReader reader(context);
        int added = 0;
        bool full = false;
        int unread = 0;
        // All the files' contacts are merged into the file at once.
        const QList<VcardReader::FileOutcome> outcomes =
            reader.importFiles(files, args.isSet(QStringLiteral("all-cards")), document);
        // A message counts as a refusal and sets full; no message and nothing added means that the
        // file gave no card. The sum is taken outside these branches because a file can have added
        // some contacts before its message came up.
        for (qsizetype i = 0; i < files.size(); ++i) {
            const VcardReader::FileOutcome& outcome = outcomes[i];
            if (outcome.messageId != 0) {
                Cli::report(err, files[i], Cli::text(outcome.messageId));
                full = true;
            } else if (outcome.added == 0) {
                Cli::report(err, files[i], QStringLiteral("aucune carte lue / no card read"));
                ++unread;
            }
            added += outcome.added;
        }
        // Nothing is saved when nothing was added, so a run over unreadable cards neither creates
        // nor rewrites the contact file. A failed save returns at once and takes the place of the
        // result worked out below.
        if (added > 0) {
            if (const Exit saved = Cli::saveContacts(path, document, err); saved != Exit::Success)
                return saved;
        }
        out << added << " abonné(s) ajouté(s) / contact(s) added\n";
        // A refusal outranks unread files, even though the contacts added before it are already
        // saved. After that the share counts: with three files, one unread gives Incomplete and
        // three unread give Failure.
        if (full)
            return Exit::Refused;
        if (unread == files.size())
            return Exit::Failure;
        return unread > 0 ? Exit::Incomplete : Exit::Success;
    }
};

// Loads, picks the contacts and hands document and indices to LdifWriter, which works on the
// document itself rather than on a copied list as the vCard export does.
class ExportLdifCommand final : public Cli::Command
{
public:
    ExportLdifCommand()
        : Command(QStringLiteral("export-ldif"),
                  QStringLiteral(
                      "une entrée par adresse e-mail, puis les groupes / person entries per e-mail address, "
                      "then groups"))
    {
        addPositional({QStringLiteral("FILE.zka"), QStringLiteral("the contact file")});
        addPositional(
            {QStringLiteral("OUT.ldif"), QStringLiteral("the file to write (.ldif added without one)")});
        addFlag(QStringLiteral("utf8"), QStringLiteral("write UTF-8 rather than the code page"));
        addSelectionOptions(Cli::WhenNoneChosen::EveryContact);
        addDataFileOptions();
    }

protected:
    Exit execute(const Cli::Arguments& args, QTextStream& out, QTextStream& err) const override
    {
        Cli::Countries countries(args.countryFiles());
        ContactDocument document;
        if (!Cli::loadContacts(args.positional(0), document, countries, err))
            return Exit::Failure;
        // Completed before the save, so that the error message and the printed path both show the
        // name really used.
        const QString target = LdifWriter::withExtension(args.positional(1));
        QList<int> indices;
        if (!args.chooseContacts(document, indices))
            return Exit::Usage;
        // The save answers with a message number, where 0 means success; any other number is
        // turned into its text by Cli::text.
        const int message = LdifWriter::save(target, document, indices, args.isSet(QStringLiteral("utf8")));
        if (message != 0) {
            Cli::report(err, target, Cli::text(message));
            return Exit::Failure;
        }
        out << target << '\n';
        return Exit::Success;
    }
};

// "--fields name,firstname,phone:2,..." by the type numbers or these short names.
const QStringList& fieldNames()
{
    // A name's position in this list is its type number: "phone" stands at 7, so "phone:2" and
    // "7:2" ask for the same field. Inserting or reordering names would therefore change what the
    // names mean; the order has to follow the type numbers of TextFormat.
    static const QStringList Names = {
        QStringLiteral("name"),       QStringLiteral("firstname"), QStringLiteral("annotation"),
        QStringLiteral("profession"), QStringLiteral("company"),   QStringLiteral("service"),
        QStringLiteral("photo"),      QStringLiteral("phone"),     QStringLiteral("firstline"),
        QStringLiteral("address"),    QStringLiteral("nickname"),  QStringLiteral("email"),
        QStringLiteral("url"),        QStringLiteral("birthday"),  QStringLiteral("feast"),
        QStringLiteral("notes"),      QStringLiteral("dossier"),   QStringLiteral("lists"),
        QStringLiteral("skip")};
    return Names;
}

// Fills format from --fields and the two separator options. When it returns false it has already
// called args.usage with the reason, so callers just return Exit::Usage. Fields are appended, so
// format has to come in empty.
bool readFormat(const Cli::Arguments& args, TextFormat& format)
{
    const QString fields = args.value(QStringLiteral("fields"));
    // Catches a value that is blank, such as --fields " ", and answers with the full list of
    // names.
    if (fields.trimmed().isEmpty()) {
        args.usage(QStringLiteral("--fields : au moins un champ / at least one field: ") +
                   fieldNames().join(u',') + QStringLiteral(" (TYPE:N)"));
        return false;
    }
    // Empty pieces are dropped, so "name,,phone" gives two fields. A column to be passed over has
    // to be named with "skip".
    for (const QString& piece : fields.split(u',', Qt::SkipEmptyParts)) {
        const QStringList parts = piece.split(u':');
        TextFieldEntry entry;
        bool ok = false;
        entry.type = parts[0].toInt(&ok);
        // Not a number, so it is looked up as a name, whatever its case and surrounding blanks. An
        // unknown name gives -1, which the range check below refuses.
        if (!ok)
            entry.type = int(fieldNames().indexOf(parts[0].trimmed().toLower()));
        // The flag is used twice. A field given by name has left it false, and without this reset
        // "name" with no ":N" would be refused below.
        ok = true;
        if (parts.size() > 1)
            entry.number = parts[1].toInt(&ok);
        // One test covers both halves of a piece: "foo" fails on the type, "phone:x" on the
        // conversion, "phone:0" on the lower bound and "phone:1:2" on the number of parts.
        if (entry.type < 0 || entry.type >= TextFormat::ImportTypeCount || !ok || entry.number < 1 ||
            entry.number > TextFormat::MaxNumber || parts.size() > 2) {
            args.usage(QStringLiteral("--fields : champ inconnu / unknown field: %1 (%2, TYPE:N)")
                           .arg(piece, fieldNames().join(u',')));
            return false;
        }
        format.fields.append(entry);
    }
    // The words tab and crlf count only as the whole value and in lower case. In other text a
    // typed backslash and t become a tab, so "\t|\t" gives tab, bar, tab; other backslash pairs
    // stay as typed.
    const auto separator = [&args](const QString& option, const QString& fallback) {
        QString text = args.value(option, fallback);
        if (text == u"tab")
            return QStringLiteral("\t");
        if (text == u"crlf")
            return QStringLiteral("\r\n");
        return text.replace(QLatin1String("\\t"), QLatin1String("\t"));
    };
    // The fallbacks are the option words, not the characters, because they pass through the same
    // translation as a typed value.
    format.fieldSeparator = separator(QStringLiteral("field-separator"), QStringLiteral("tab"));
    format.recordSeparator = separator(QStringLiteral("record-separator"), QStringLiteral("crlf"));
    return true;
}

// Common ground of the two text commands: it declares the arguments and options that readFormat
// reads, so export and import describe a record in the same way. The constructor is protected
// because only a derived class with its own execute can be registered.
class TextCommand : public Cli::Command
{
protected:
    // The two strings in the middle are easily swapped: fileArgument is the description of
    // FILE.zka, while textArgument is the name of the second argument and textDescription its
    // description.
    TextCommand(QString name, QString summary, const QString& fileArgument, const QString& textArgument,
                const QString& textDescription)
        : Command(std::move(name), std::move(summary))
    {
        addPositional({QStringLiteral("FILE.zka"), fileArgument});
        addPositional({textArgument, textDescription});
        // Built by hand and passed to addOption because it has to be marked as required. The list
        // of names comes from fieldNames(), so the help follows any change made there.
        addOption(Cli::Option::value(QStringLiteral("fields"), QStringLiteral("TYPE[:N],..."),
                                     QStringLiteral("the fields of a record, in order, by number or name: ") +
                                         fieldNames().join(QStringLiteral(", ")) +
                                         QStringLiteral("; :N takes the Nth phone, address... (default 1)"))
                      .makeRequired());
        addValue(QStringLiteral("field-separator"), QStringLiteral("tab|crlf|TEXT"),
                 QStringLiteral("between fields (default tab; \\t is a tab)"));
        addValue(QStringLiteral("record-separator"), QStringLiteral("crlf|tab|TEXT"),
                 QStringLiteral("between records (default crlf)"));
        addFlag(QStringLiteral("csv"),
                QStringLiteral("comma-separated values (RFC 4180, UTF-8) instead of the separators"));
    }
};

// Turns the chosen contacts into delimited text or CSV. The same format and options feed either
// exporter; only the --csv flag decides which one runs.
class ExportTextCommand final : public TextCommand
{
public:
    ExportTextCommand()
        : TextCommand(
              QStringLiteral("export-text"),
              QStringLiteral("les abonnés en texte délimité ou CSV / the contacts as delimited text or CSV"),
              QStringLiteral("the contact file"), QStringLiteral("OUT.txt"),
              QStringLiteral("the file to write (.txt, or .csv with --csv, added without an extension)"))
    {
        addFlag(QStringLiteral("pilcrow"), QStringLiteral("write line breaks inside a field as a pilcrow"));
        addSelectionOptions(Cli::WhenNoneChosen::EveryContact);
        addDataFileOptions();
    }

protected:
    Exit execute(const Cli::Arguments& args, QTextStream& out, QTextStream& err) const override
    {
        TextFormat format;
        // The fields are checked before the contact file is opened, so a mistyped name is reported
        // without loading anything.
        if (!readFormat(args, format))
            return Exit::Usage;
        const bool csv = args.isSet(QStringLiteral("csv"));
        TextExporter::Options options;
        options.symbolizeCr = args.isSet(QStringLiteral("pilcrow"));
        options.dates = DateText::current();
        Cli::Countries countries(args.countryFiles());
        ContactDocument document;
        if (!Cli::loadContacts(args.positional(0), document, countries, err))
            return Exit::Failure;
        // Each exporter completes the name with its own extension. The same flag picks the
        // exporter below, so the extension added and the content agree.
        const QString target = csv ? CsvExporter::withExtension(args.positional(1))
                                   : TextExporter::withExtension(args.positional(1));
        QList<int> indices;
        if (!args.chooseContacts(document, indices))
            return Exit::Usage;
        // Both classes take the same arguments and return a message number, 0 for success, so the
        // error handling below serves either one.
        const int message = csv ? CsvExporter(format, options).save(target, document, indices)
                                : TextExporter(format, options).save(target, document, indices);
        if (message != 0) {
            Cli::report(err, target, Cli::text(message));
            return Exit::Failure;
        }
        out << target << '\n';
        return Exit::Success;
    }
};

// 1025: the document filled up before the last record, a limit saying no; 1141: the fields name
// no name to import; otherwise the file could not be read.
Exit importTextExit(int messageId)
{
    // A message number without a case of its own ends as Failure, so a new refusal or usage
    // message needs its own line here to get the matching exit code.
    switch (messageId) {
    case 0:
        return Exit::Success;
    case 1025:
        return Exit::Refused;
    case 1141:
        return Exit::Usage;
    default:
        return Exit::Failure;
    }
}

// Reads delimited text or CSV into a contact file, with the same lock, load, merge and save order
// as import-vcard. Here there is a single input file, so the exit code follows directly from the
// importer's message number.
class ImportTextCommand final : public TextCommand
{
public:
    ImportTextCommand()
        : TextCommand(
              QStringLiteral("import-text"),
              QStringLiteral("ajoute les abonnés d'un texte délimité ou CSV / adds the contacts of delimited "
                             "text or CSV"),
              QStringLiteral("the contact file that receives them (created when it does not exist)"),
              QStringLiteral("IN.txt"), QStringLiteral("the text file to read"))
    {
        addFlag(
            QStringLiteral("recreate-lists"),
            QStringLiteral("create the lists a \"lists\" field names when the file has none of that name"));
        addDataFileOptions();
    }

protected:
    Exit execute(const Cli::Arguments& args, QTextStream& out, QTextStream& err) const override
    {
        TextFormat format;
        if (!readFormat(args, format))
            return Exit::Usage;
        const bool csv = args.isSet(QStringLiteral("csv"));
        TextImporter::Options options;
        options.recreateLists = args.isSet(QStringLiteral("recreate-lists"));
        options.dates = DateText::current();
        const QString path = args.positional(0);
        const QString in = args.positional(1);
        Cli::Countries countries(args.countryFiles());
        ContactDocument document;
        // Taken before the file is read and kept until execute returns, so that reading, adding
        // and saving form one step for other programs that honour the lock.
        ContactFileLock lock(path);
        if (!Cli::lockForChange(lock, err))
            return Exit::Refused;
        if (!loadOrCreate(path, document, countries, err))
            return Exit::Failure;
        // The importer adds straight to the document and returns a count and a message. The two do
        // not exclude each other: when the document fills up, contacts already added come back
        // together with 1025.
        const TextImporter::Result result = csv ? CsvImporter(format, options).importFile(in, document)
                                                : TextImporter(format, options).importFile(in, document);
        // Reported without returning, so the contacts added before the message are still saved
        // below.
        if (result.messageId != 0)
            Cli::report(err, in, Cli::text(result.messageId));
        if (result.added > 0) {
            // A failed save replaces the import's own result, since the contacts counted as added
            // did not reach the file.
            if (const Exit saved = Cli::saveContacts(path, document, err); saved != Exit::Success)
                return saved;
        }
        out << result.added << " abonné(s) ajouté(s) / contact(s) added\n";
        // The exit depends on the message, not on the count: an import with no message and no
        // contact added ends in Success, with the contact file left unwritten.
        return importTextExit(result.messageId);
    }
};

// These objects are constructed at program start-up, and that is what makes the commands known.
// The classes sit in an unnamed namespace and nothing else here refers to them, so a new command
// needs its own line in this list.
const Cli::Registration<ExportVcardCommand> exportVcardReg;
const Cli::Registration<ImportVcardCommand> importVcardReg;
const Cli::Registration<ExportLdifCommand> exportLdifReg;
const Cli::Registration<ExportTextCommand> exportTextReg;
const Cli::Registration<ImportTextCommand> importTextReg;

} // namespace
