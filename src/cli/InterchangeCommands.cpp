// export-vcard, import-vcard, export-ldif, export-text and import-text: the interchange formats
// from the command line.

#include "CliCommand.h"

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

#include <QFileInfo>

namespace {

using Cli::Exit;
using Cli::oneLine;

// Imports may start a contact file of their own.
bool loadOrCreate(const QString& path, ContactDocument& document, Cli::Countries& countries, QTextStream& err)
{
    if (!QFileInfo::exists(path)) {
        // A file another program creates meanwhile is not overwritten either.
        document.stamp = FileStamp::of(path);
        return true;
    }
    return Cli::loadContacts(path, document, countries, err);
}

bool takeNumber(QStringList& args, const QString& option, int& value, int low, int high, QTextStream& err)
{
    const QString text = Cli::takeOption(args, option);
    if (text.isEmpty())
        return true;
    bool ok = false;
    const int number = text.toInt(&ok);
    if (!ok || number < low || number > high) {
        err << "zorvik-cli: " << option << ": " << low << ".." << high << '\n';
        return false;
    }
    value = number;
    return true;
}

// The contacts chosen with --all or --contact N (repeatable, indices from 0 in file order).
bool chooseContacts(QStringList& args, const ContactDocument& document, QList<int>& indices, QTextStream& err)
{
    const bool all = Cli::takeFlag(args, QStringLiteral("--all"));
    while (args.contains(QStringLiteral("--contact"))) {
        const QString text = Cli::takeOption(args, QStringLiteral("--contact"));
        bool ok = false;
        const int index = text.toInt(&ok);
        if (!ok || index < 0 || index >= document.contacts.size()) {
            err << "zorvik-cli: --contact: " << text << ": 0.." << document.contacts.size() - 1 << '\n';
            return false;
        }
        indices.append(index);
        if (text.isEmpty())
            break;
    }
    if (all || indices.isEmpty()) {
        indices.clear();
        for (int i = 0; i < document.contacts.size(); ++i)
            indices.append(i);
    }
    return true;
}

// Every contact in one file as vCard 3.0 in UTF-8, the form address books import today; the
// options choose the fields as for the 2.1 files.
Exit exportOneVcardFile(VcardExportOptions options, const QList<CAbonne>& contacts,
                        const CountryTable& countries, QTextStream& out, QTextStream& err)
{
    QString target = options.directory;
    if (QFileInfo(target).suffix().isEmpty())
        target += QStringLiteral(".vcf");
    const CountryLookup lookup = CountryLookup::fromTable(countries);
    const VcardWriter rules(options, lookup);
    const Vcard30Writer writer(options, lookup);
    QByteArray bytes;
    int cards = 0;
    for (const CAbonne& contact : contacts) {
        if (rules.skips(contact))
            continue;
        bool photoFailed = false;
        bytes += writer.card(contact, QString(), &photoFailed);
        if (photoFailed)
            err << "zorvik-cli: " << oneLine(VcardWriter::photoFailureText(contact)) << '\n';
        ++cards;
    }
    if (SafeSave::save(target, bytes) != SafeSave::Status::Ok) {
        Cli::report(err, target, Cli::text(1084));
        return Exit::Failure;
    }
    out << target << '\n';
    out << cards << " carte(s) écrite(s) / card(s) written\n";
    return Exit::Success;
}

Exit exportVcard(const QStringList& arguments, QTextStream& out, QTextStream& err)
{
    QStringList args = arguments;
    VcardExportOptions o;
    if (Cli::takeFlag(args, QStringLiteral("--settings")))
        o = VcardExportOptions::load(SettingsStore());
    if (!takeNumber(args, QStringLiteral("--name-format"), o.nameFormat, 0, 3, err)
        || !takeNumber(args, QStringLiteral("--emails"), o.emails, 0, 2, err)
        || !takeNumber(args, QStringLiteral("--urls"), o.urls, 0, 2, err)
        || !takeNumber(args, QStringLiteral("--addresses"), o.addresses, 0, 3, err)
        || !takeNumber(args, QStringLiteral("--phones"), o.phones, 0, 3, err)
        || !takeNumber(args, QStringLiteral("--photo-format"), o.photoFormat, 0, 6, err))
        return Exit::Usage;
    if (Cli::takeFlag(args, QStringLiteral("--without-email")))
        o.onlyWithEmail = false;
    if (Cli::takeFlag(args, QStringLiteral("--no-title")))
        o.profession = false;
    if (Cli::takeFlag(args, QStringLiteral("--no-org")))
        o.companyService = false;
    if (Cli::takeFlag(args, QStringLiteral("--no-mozilla-html")))
        o.mozillaHtml = false;
    o.birthday |= Cli::takeFlag(args, QStringLiteral("--birthday"));
    o.notes |= Cli::takeFlag(args, QStringLiteral("--notes"));
    o.photo |= Cli::takeFlag(args, QStringLiteral("--photo"));
    o.voice |= Cli::takeFlag(args, QStringLiteral("--voice"));
    o.pgpKeys |= Cli::takeFlag(args, QStringLiteral("--pgp"));
    o.icq |= Cli::takeFlag(args, QStringLiteral("--icq"));
    const bool oneFile = Cli::takeFlag(args, QStringLiteral("--one-file"));

    if (args.size() < 2) {
        err << "zorvik-cli: export-vcard FILE.zka DIR | --one-file OUT.vcf\n";
        return Exit::Usage;
    }
    Cli::Countries countries;
    ContactDocument document;
    if (!Cli::loadContacts(args.first(), document, countries, err))
        return Exit::Failure;
    args.removeFirst();
    o.directory = args.takeFirst();
    QList<int> indices;
    if (!chooseContacts(args, document, indices, err) || Cli::unknownOption(args, err))
        return Exit::Usage;
    if (!args.isEmpty()) {
        err << "zorvik-cli: " << args.join(u' ') << "?\n";
        return Exit::Usage;
    }

    QList<CAbonne> contacts;
    for (const int index : std::as_const(indices))
        contacts.append(document.contacts[index]);
    const CountryTable& table = countries.tableOrWarn(err);
    if (oneFile)
        return exportOneVcardFile(o, contacts, table, out, err);
    const VcardWriter::Report report =
        VcardWriter(o, CountryLookup::fromTable(table)).exportContacts(contacts);
    for (const int failed : report.photoFailures)
        err << "zorvik-cli: " << oneLine(VcardWriter::photoFailureText(contacts[failed])) << '\n';
    for (const QString& file : report.files)
        out << file << '\n';
    out << report.files.size() << " carte(s) écrite(s) / card(s) written\n";
    if (report.messageId != 0) {
        err << "zorvik-cli: " << Cli::text(report.messageId) << '\n';
        return report.files.isEmpty() ? Exit::Failure : Exit::Incomplete;
    }
    return Exit::Success;
}

Exit importVcard(const QStringList& arguments, QTextStream& out, QTextStream& err)
{
    QStringList args = arguments;
    const bool allCards = Cli::takeFlag(args, QStringLiteral("--all-cards"));
    const QString listName = Cli::takeOption(args, QStringLiteral("--list"));
    if (Cli::unknownOption(args, err))
        return Exit::Usage;
    if (args.size() < 2) {
        err << "zorvik-cli: import-vcard FILE.zka CARD.vcf...\n";
        return Exit::Usage;
    }
    const QString path = args.takeFirst();
    Cli::Countries countries;
    ContactDocument document;
    if (!loadOrCreate(path, document, countries, err))
        return Exit::Failure;

    VcardImportContext context;
    context.countries = CountryLookup::fromTable(countries.tableOrWarn(err));
    context.defaultEnvelopeFormat = SettingsStore().setting(QStringLiteral("DefaultEnveloppeAdr"), QString());
    if (!listName.isEmpty()) {
        const int list = document.findList(listName);
        if (list < 0) {
            err << "zorvik-cli: liste inconnue / unknown list: " << listName << '\n';
            return Exit::Usage;
        }
        context.listBit = document.lists[list].bit;
    }
    const VcardReader reader(context);
    int added = 0;
    bool full = false;
    int unread = 0;
    // All the files' contacts are merged into the file at once.
    const QList<VcardReader::FileOutcome> outcomes = reader.importFiles(args, allCards, document);
    for (qsizetype i = 0; i < args.size(); ++i) {
        const VcardReader::FileOutcome& outcome = outcomes[i];
        if (outcome.messageId != 0) {
            Cli::report(err, args[i], Cli::text(outcome.messageId));
            full = true;
        } else if (outcome.added == 0) {
            err << "zorvik-cli: " << args[i] << ": aucune carte lue / no card read\n";
            ++unread;
        }
        added += outcome.added;
    }
    if (added > 0) {
        if (const Exit saved = Cli::saveContacts(path, document, err); saved != Exit::Success)
            return saved;
    }
    out << added << " abonné(s) ajouté(s) / contact(s) added\n";
    if (full)
        return Exit::Refused;
    if (unread == args.size())
        return Exit::Failure;
    return unread > 0 ? Exit::Incomplete : Exit::Success;
}

Exit exportLdif(const QStringList& arguments, QTextStream& out, QTextStream& err)
{
    QStringList args = arguments;
    const bool utf8 = Cli::takeFlag(args, QStringLiteral("--utf8"));
    if (args.size() < 2) {
        err << "zorvik-cli: export-ldif FILE.zka OUT.ldif\n";
        return Exit::Usage;
    }
    ContactDocument document;
    if (!Cli::loadContacts(args.first(), document, err))
        return Exit::Failure;
    args.removeFirst();
    const QString target = LdifWriter::withExtension(args.takeFirst());
    QList<int> indices;
    if (!chooseContacts(args, document, indices, err) || Cli::unknownOption(args, err))
        return Exit::Usage;
    const int message = LdifWriter::save(target, document, indices, utf8);
    if (message != 0) {
        Cli::report(err, target, Cli::text(message));
        return Exit::Failure;
    }
    out << target << '\n';
    return Exit::Success;
}

// "--fields name,firstname,phone:2,..." by the type numbers or these short names.
bool takeFormat(QStringList& args, TextFormat& format, QTextStream& err)
{
    static const QStringList Names = {
        QStringLiteral("name"), QStringLiteral("firstname"), QStringLiteral("annotation"), QStringLiteral("profession"),
        QStringLiteral("company"), QStringLiteral("service"), QStringLiteral("photo"), QStringLiteral("phone"),
        QStringLiteral("firstline"), QStringLiteral("address"), QStringLiteral("nickname"), QStringLiteral("email"),
        QStringLiteral("url"), QStringLiteral("birthday"), QStringLiteral("feast"), QStringLiteral("notes"),
        QStringLiteral("dossier"), QStringLiteral("lists"), QStringLiteral("skip")};
    const QString fields = Cli::takeOption(args, QStringLiteral("--fields"));
    if (fields.isEmpty()) {
        err << "zorvik-cli: --fields " << Names.join(u',') << " (TYPE:N)\n";
        return false;
    }
    for (const QString& piece : fields.split(u',', Qt::SkipEmptyParts)) {
        const QStringList parts = piece.split(u':');
        TextFieldEntry entry;
        bool ok = false;
        entry.type = parts[0].toInt(&ok);
        if (!ok)
            entry.type = int(Names.indexOf(parts[0].trimmed().toLower()));
        ok = true;
        if (parts.size() > 1)
            entry.number = parts[1].toInt(&ok);
        if (entry.type < 0 || entry.type >= TextFormat::ImportTypeCount || !ok || entry.number < 1
            || entry.number > TextFormat::MaxNumber) {
            err << "zorvik-cli: --fields: " << piece << '\n';
            return false;
        }
        format.fields.append(entry);
    }
    const auto separator = [&args](const QString& option, const QString& fallback) {
        QString text = Cli::takeOption(args, option, fallback);
        if (text == u"tab")
            return QStringLiteral("\t");
        if (text == u"crlf")
            return QStringLiteral("\r\n");
        return text.replace(QLatin1String("\\t"), QLatin1String("\t"));
    };
    format.fieldSeparator = separator(QStringLiteral("--field-separator"), QStringLiteral("tab"));
    format.recordSeparator = separator(QStringLiteral("--record-separator"), QStringLiteral("crlf"));
    return true;
}

Exit exportText(const QStringList& arguments, QTextStream& out, QTextStream& err)
{
    QStringList args = arguments;
    TextFormat format;
    const bool csv = Cli::takeFlag(args, QStringLiteral("--csv"));
    if (!takeFormat(args, format, err))
        return Exit::Usage;
    TextExporter::Options options;
    options.symbolizeCr = Cli::takeFlag(args, QStringLiteral("--pilcrow"));
    options.dates = DateText::current();
    if (args.size() < 2) {
        err << "zorvik-cli: export-text FILE.zka OUT.txt --fields ...\n";
        return Exit::Usage;
    }
    ContactDocument document;
    if (!Cli::loadContacts(args.first(), document, err))
        return Exit::Failure;
    args.removeFirst();
    const QString target = csv ? CsvExporter::withExtension(args.takeFirst()) : TextExporter::withExtension(args.takeFirst());
    QList<int> indices;
    if (!chooseContacts(args, document, indices, err) || Cli::unknownOption(args, err))
        return Exit::Usage;
    const int message = csv ? CsvExporter(format, options).save(target, document, indices)
                            : TextExporter(format, options).save(target, document, indices);
    if (message != 0) {
        Cli::report(err, target, Cli::text(message));
        return Exit::Failure;
    }
    out << target << '\n';
    return Exit::Success;
}

// 1025: the document filled up before the last record, a limit saying no; 1141: the fields name
// no name to import; otherwise the file could not be read.
Exit importTextExit(int messageId)
{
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

Exit importText(const QStringList& arguments, QTextStream& out, QTextStream& err)
{
    QStringList args = arguments;
    TextFormat format;
    const bool csv = Cli::takeFlag(args, QStringLiteral("--csv"));
    if (!takeFormat(args, format, err))
        return Exit::Usage;
    TextImporter::Options options;
    options.recreateLists = Cli::takeFlag(args, QStringLiteral("--recreate-lists"));
    options.dates = DateText::current();
    if (Cli::unknownOption(args, err))
        return Exit::Usage;
    if (args.size() != 2) {
        err << "zorvik-cli: import-text FILE.zka IN.txt --fields ...\n";
        return Exit::Usage;
    }
    Cli::Countries countries;
    ContactDocument document;
    if (!loadOrCreate(args[0], document, countries, err))
        return Exit::Failure;
    const TextImporter::Result result = csv ? CsvImporter(format, options).importFile(args[1], document)
                                            : TextImporter(format, options).importFile(args[1], document);
    if (result.messageId != 0)
        Cli::report(err, args[1], Cli::text(result.messageId));
    if (result.added > 0) {
        if (const Exit saved = Cli::saveContacts(args[0], document, err); saved != Exit::Success)
            return saved;
    }
    out << result.added << " abonné(s) ajouté(s) / contact(s) added\n";
    return importTextExit(result.messageId);
}

const QString kVcardOptions = QStringLiteral(
    "[--settings] [--name-format 0-3] [--emails 0-2] [--urls 0-2] [--addresses 0-3] [--phones 0-3] "
    "[--photo-format 0-6] [--without-email] [--no-title] [--no-org] [--no-mozilla-html] [--birthday] [--notes] "
    "[--photo] [--voice] [--pgp] [--icq]");
const QString kTextOptions = QStringLiteral(
    "--fields TYPE[:N],... [--field-separator tab|crlf|TEXT] [--record-separator crlf|tab|CHARS] "
    "[--csv (comma-separated, RFC 4180, UTF-8)]");

const CliRegistration exportVcardReg{CliCommand{QStringLiteral("export-vcard"),
    QStringLiteral("FILE.zka DIR [--all | --contact N...] ") + kVcardOptions
        + QStringLiteral("  one vCard 2.1 file per contact; with --one-file, FILE.zka OUT.vcf: one vCard 3.0 (UTF-8) file holding them all"),
    &exportVcard}};
const CliRegistration importVcardReg{CliCommand{QStringLiteral("import-vcard"),
    QStringLiteral("FILE.zka CARD.vcf... [--all-cards] [--list NAME]  adds the first (or every) card of each file"),
    &importVcard}};
const CliRegistration exportLdifReg{CliCommand{QStringLiteral("export-ldif"),
    QStringLiteral("FILE.zka OUT.ldif [--utf8] [--all | --contact N...]  person entries per e-mail address, then groups"),
    &exportLdif}};
const CliRegistration exportTextReg{CliCommand{QStringLiteral("export-text"),
    QStringLiteral("FILE.zka OUT.txt ") + kTextOptions + QStringLiteral(" [--pilcrow] [--all | --contact N...]"), &exportText}};
const CliRegistration importTextReg{CliCommand{QStringLiteral("import-text"),
    QStringLiteral("FILE.zka IN.txt ") + kTextOptions + QStringLiteral(" [--recreate-lists]"), &importText}};

} // namespace
