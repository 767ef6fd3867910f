// print-envelope, print-mailing, print-sheet, print-selection and envelopes: printing to PDF and
// the envelope-format file (.zke) from the command line.

#include "Command.h"

#include "app/DataFolder.h"
#include "app/SettingsStore.h"
#include "app/StringTable.h"
#include "data/Collation.h"
#include "data/ContactDocument.h"
#include "data/ContactFile.h"
#include "interchange/CountryLookup.h"
#include "printing/AddressComposer.h"
#include "printing/ContactSheetLayout.h"
#include "printing/EnvelopeFormats.h"
#include "printing/EnvelopeLayout.h"
#include "printing/PageRenderer.h"
#include "printing/SelectionLayout.h"
#include "printing/TextMeasurer.h"
#include "telephony/CountryTable.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPageSize>
#include <QRegularExpression>
#include <algorithm>

namespace {

using Cli::Exit;
using Cli::oneLine;

// "--phones list": none, list or all.
bool readChoice(const Cli::Arguments& args, const QString& option, int& value)
{
    // Without the option value keeps what the caller put there, which is the choice from the
    // settings.
    if (!args.isSet(option))
        return true;
    const QString text = args.value(option);
    // The position in this list is the number stored: none is 0, list is 1, all is 2. Reordering
    // the names would change what the settings' numbers mean. The comparison respects case, so
    // List is refused.
    const QStringList names{QStringLiteral("none"), QStringLiteral("list"), QStringLiteral("all")};
    const qsizetype at = names.indexOf(text);
    if (at < 0) {
        args.usage(QStringLiteral("--%1 : none, list ou all attendu / none, list or all expected: %2")
                       .arg(option, text));
        return false;
    }
    value = static_cast<int>(at);
    return true;
}

// Typed texts may carry "\n" for a line break.
QString textArgument(const QString& text)
{
    // Brings each line break to CR LF, whether it was typed as a backslash and n or came as a real
    // line feed from the shell.
    QString t = text;
    // The pattern is the two characters backslash and n, not a line feed. A, backslash, n, B
    // becomes A, CR, LF, B.
    t.replace(QStringLiteral("\\n"), QStringLiteral("\r\n"));
    // A real CR standing before a typed \n would now be doubled; this brings CR CR LF back to one
    // break.
    t.replace(QStringLiteral("\r\r\n"), QStringLiteral("\r\n"));
    QString out;
    for (qsizetype i = 0; i < t.size(); ++i) {
        // Looks at the previous character of t, not of out, so an existing CR LF passes unchanged,
        // while two bare line feeds in a row each get their own CR and the empty line between them
        // survives.
        if (t[i] == QLatin1Char('\n') && (i == 0 || t[i - 1] != QLatin1Char('\r')))
            out += QLatin1Char('\r');
        out += t[i];
    }
    return out;
}

// A page size: "A4", "Letter", "DL", "C5", ... or "WIDTHxHEIGHT" in millimetres.
bool parsePage(const QString& text, QSizeF& size)
{
    // Compiled once and kept. It takes a point for decimals and no spaces or unit: 110x220 gives a
    // width of 110 and a height of 220, and 110,5x220 does not match.
    static const QRegularExpression dims(QStringLiteral("^(\\d+(?:\\.\\d+)?)[xX](\\d+(?:\\.\\d+)?)$"));
    const QRegularExpressionMatch m = dims.match(text);
    if (m.hasMatch()) {
        size = QSizeF(m.captured(1).toDouble(), m.captured(2).toDouble());
        // Sides from 10 to 2000 mm are accepted. size has been written even when the answer is
        // false, so callers must not use it then.
        return size.width() >= 10 && size.height() >= 10 && size.width() <= 2000 && size.height() <= 2000;
    }
    // A4 and Letter come from Qt's own table, whatever the case of the letters; the remaining
    // names are looked up among the envelope sizes.
    if (text.compare(QLatin1String("A4"), Qt::CaseInsensitive) == 0) {
        size = QPageSize(QPageSize::A4).size(QPageSize::Millimeter);
        return true;
    }
    if (text.compare(QLatin1String("Letter"), Qt::CaseInsensitive) == 0) {
        size = QPageSize(QPageSize::Letter).size(QPageSize::Millimeter);
        return true;
    }
    size = EnvelopeLayout::pageSizeFromName(text);
    // An unknown name shows as an invalid size.
    return size.isValid();
}

// Makes a page without margins whose width and height are those given. For 220 x 110 the paper is
// stored as 110 x 220 and turned to landscape, so its paint rectangle is 220 x 110 again. A square
// counts as portrait.
QPageLayout fullPage(const QSizeF& mm)
{
    // Page sizes are portrait; the orientation turns them.
    const QSizeF portrait(qMin(mm.width(), mm.height()), qMax(mm.width(), mm.height()));
    // ExactMatch keeps the given millimetres; with its default policy Qt may replace a size close
    // to a standard one by that standard size.
    const QPageSize size(portrait, QPageSize::Millimeter, QString(), QPageSize::ExactMatch);
    return QPageLayout(size, mm.width() > mm.height() ? QPageLayout::Landscape : QPageLayout::Portrait,
                       QMarginsF(), QPageLayout::Millimeter);
}

// The last step of the four printing commands. A failure is reported here, so they only turn the
// result into an exit code. The layout must have been made for the same page that is passed in.
bool writePdf(const PrintLayout& layout, const QString& path, const QPageLayout& page, QTextStream& out,
              QTextStream& err)
{
    QString error;
    if (!PageRenderer::writePdf(layout, path, page, &error)) {
        Cli::report(err, path,
                    QStringLiteral("PDF impossible à écrire / the PDF cannot be written: ") + error);
        return false;
    }
    // Only the file name is printed, without its folder, and the page count comes from the layout.
    out << "written: " << QFileInfo(path).fileName() << " (" << layout.pages.size() << " pages)\n";
    return true;
}

// --formats comes before the path in the settings. The reason for a failure is reported here, so
// callers just return Exit::Failure.
bool loadFormats(const Cli::Arguments& args, EnvelopeFormats& formats, QTextStream& err)
{
    const QString path =
        args.value(QStringLiteral("formats"), EnvelopeFormats::configuredPath(args.settings()));
    const EnvelopeFormats::Result result = formats.load(path);
    if (result == EnvelopeFormats::Result::Ok)
        return true;
    Cli::report(err, path, oneLine(StringTable::text(EnvelopeFormats::messageId(result))));
    return false;
}

// The format named by --format (case ignored); without it the one of the setting
// "DefaultEnveloppeAdr", else the first of the file, as the window chooses.
bool chooseFormat(const Cli::Arguments& args, const EnvelopeFormats& formats, CEnveloppe& format)
{
    // Tested first: the fallback to index 0 below needs at least one format.
    if (formats.formats.isEmpty()) {
        args.usage(
            QStringLiteral("le fichier des formats n'a aucun format d'enveloppe / the formats file holds no "
                           "envelope format"));
        return false;
    }
    int index = 0;
    if (args.isSet(QStringLiteral("format"))) {
        const QString name = args.value(QStringLiteral("format"));
        // A name asked for on the command line has to exist. The error lists the names in the
        // file, quoted because they may contain spaces and commas.
        index = formats.indexOf(name);
        if (index < 0) {
            QStringList names;
            for (const QString& n : formats.names())
                names << u'\'' + n + u'\'';
            args.usage(
                QStringLiteral("format d'enveloppe inconnu / unknown envelope format: '%1' (formats: %2)")
                    .arg(name, names.join(QStringLiteral(", "))));
            return false;
        }
    } else {
        // A setting that is empty or names a format this file does not have is no error; the first
        // format is used then.
        const int preferred =
            formats.indexOf(args.settings().setting(QStringLiteral("DefaultEnveloppeAdr"), QString()));
        index = preferred >= 0 ? preferred : 0;
    }
    format = formats.formats.at(index);
    return true;
}

// The envelope page: --page, else the stored printer's paper, else the size the format's name
// gives.
bool envelopePage(const Cli::Arguments& args, const CEnveloppe& format, QPageLayout& page)
{
    // The sources are tried in a fixed order and the first that applies decides. A bad --page is
    // an error and does not fall back on the printer or on the name.
    QSizeF size;
    if (args.isSet(QStringLiteral("page"))) {
        if (!parsePage(args.value(QStringLiteral("page")), size)) {
            args.usage(
                QStringLiteral("--page : A4 | Letter | DL | C5 | ... | LARGEURxHAUTEUR / WIDTHxHEIGHT (mm)"));
            return false;
        }
        page = fullPage(size);
        return true;
    }
    // The printer's layout is used as it stands, without passing through fullPage, so it may have
    // margins. That is why the callers measure the printable area with paintRect instead of taking
    // the paper size.
    if (const auto printer = format.storedPrinter()) {
        page = printer->pageLayout();
        return true;
    }
    size = EnvelopeLayout::pageSizeFromName(format.name);
    if (!size.isValid()) {
        // One arg() call fills both places marked %1, the French and the English.
        args.usage(
            QStringLiteral("la taille de l'enveloppe '%1' est inconnue, indiquez --page / the size of the "
                           "envelope '%1' is unknown, give --page")
                .arg(format.name));
        return false;
    }
    page = fullPage(size);
    return true;
}

// The chosen contacts of --all, --list and --contact; with --print-list only those marked for
// printing among them.
bool chooseContacts(const Cli::Arguments& args, const ContactDocument& document,
                    QList<const CAbonne*>& chosen)
{
    // chosen is added to, not cleared, so callers pass an empty list. It receives pointers into
    // document.contacts: the document has to outlive the list, and its contacts must not be added,
    // removed or moved while the list is in use.
    QList<int> indices;
    if (!args.chooseContacts(document, indices))
        return false;
    const bool printList = args.isSet(QStringLiteral("print-list"));
    for (const int i : std::as_const(indices)) {
        const CAbonne& c = document.contacts[i];
        // The print mark narrows the selection and does not widen it. The list can therefore end
        // up empty although the function returns true.
        if (printList && !c.printFlag)
            continue;
        chosen.append(&c);
    }
    return true;
}

// A contact of --contact N for the commands that print one.
bool oneContact(const Cli::Arguments& args, const ContactDocument& document, int& index)
{
    // Contacts are numbered from 0 in file order: a file with 5 contacts accepts 0 to 4. Text that
    // is not a number, a negative number and a number past the end get the same usage error.
    const QString text = args.value(QStringLiteral("contact"));
    bool ok = false;
    index = text.trimmed().toInt(&ok);
    if (ok && index >= 0 && index < document.contacts.size())
        return true;
    args.usage(QStringLiteral("--contact %1 : numéro d'abonné de 0 à %2 / contact number from 0 to %2")
                   .arg(text)
                   .arg(document.contacts.size() - 1));
    return false;
}

// Common ground of the commands that write a PDF: groups of options that a derived constructor
// adds as it needs, and the loading of the contact file. It does not define execute(), so it
// cannot be registered itself.
class PrintCommand : public Cli::Command
{
protected:
    using Command::Command;

    void addOutput()
    {
        // Qt's fonts and painting need a QGuiApplication. Asking for it here covers each command
        // that writes a PDF.
        setNeedsGui();
        addOption(Cli::Option::value(QStringLiteral("output"), QStringLiteral("OUT.pdf"),
                                     QStringLiteral("the PDF file to write"))
                      .makeRequired());
    }
    void addFile(bool required)
    {
        // print-envelope passes false, as its address may come from --address instead; the other
        // commands cannot do without the file.
        Cli::Option file = Cli::Option::value(QStringLiteral("file"), QStringLiteral("F.zka"),
                                              QStringLiteral("the contact file"));
        file.required = required;
        addOption(file);
    }
    void addEnvelopeOptions()
    {
        // These options are read in several places: loadFormats, chooseFormat and envelopePage
        // take theirs, while the header and the copies are read in execute() of both envelope
        // commands. An option added here has to be handled in both.
        addValue(
            QStringLiteral("formats"), QStringLiteral("F.zke"),
            QStringLiteral("the envelope formats file (default: the one of the setting \"EnveloppesFile\")"));
        addValue(
            QStringLiteral("format"), QStringLiteral("NAME"),
            QStringLiteral("the envelope format, case ignored (default: the setting \"DefaultEnveloppeAdr\", "
                           "else the first of the file)"));
        addValue(QStringLiteral("header"), QStringLiteral("TEXT"),
                 QStringLiteral("the header block, \\n for a line break (default: the format's)"));
        addValue(QStringLiteral("copies"), QStringLiteral("N"),
                 QStringLiteral("copies of each envelope, 1 to 999"));
        addValue(
            QStringLiteral("page"), QStringLiteral("SIZE"),
            QStringLiteral("A4, Letter, DL, C5... or WIDTHxHEIGHT in mm (default: the format's printer, else "
                           "the size its name gives)"));
    }
    void addPageOption()
    {
        // Declares the same option name as addEnvelopeOptions does, with another default, so a
        // command calls one of the two. documentPage reads this one.
        addValue(QStringLiteral("page"), QStringLiteral("SIZE"),
                 QStringLiteral("A4 (default), Letter or WIDTHxHEIGHT in mm"));
    }

    static bool loadFile(const Cli::Arguments& args, ContactDocument& document, Cli::Countries& countries,
                         QTextStream& err)
    {
        return Cli::loadContacts(args.value(QStringLiteral("file")), document, countries, err);
    }
};

// Prints one address, either typed or taken from a contact. Both ways end in the same address
// text, so everything after that is shared.
class PrintEnvelopeCommand final : public PrintCommand
{
public:
    PrintEnvelopeCommand()
        : PrintCommand(
              QStringLiteral("print-envelope"),
              QStringLiteral("imprime une enveloppe en PDF / prints an envelope to PDF: --address TEXT, or "
                             "--file F.zka --contact N"))
    {
        addOutput();
        addValue(QStringLiteral("address"), QStringLiteral("TEXT"),
                 QStringLiteral("the address, \\n for a line break (or --file and --contact)"));
        // Not marked as required, because --address can take its place; execute() checks that
        // exactly one of the two is there.
        addFile(false);
        addValue(QStringLiteral("contact"), QStringLiteral("N"),
                 QStringLiteral("with --file: the contact N, from 0 in file order"));
        addValue(
            QStringLiteral("address-index"), QStringLiteral("K"),
            QStringLiteral("with --file: the contact's address K, from 0 (default: its first postal one)"));
        addEnvelopeOptions();
        addSettingsOption();
        addDataFileOptions();
    }

protected:
    Exit execute(const Cli::Arguments& args, QTextStream& out, QTextStream& err) const override
    {
        const bool addressGiven = args.isSet(QStringLiteral("address"));
        const bool fileGiven = args.isSet(QStringLiteral("file"));
        // Equal flags mean that both were given or neither, and either way there is not one clear
        // source for the address.
        if (addressGiven == fileGiven)
            return args.usage(
                QStringLiteral("--address TEXTE ou --file F.zka --contact N, l'un des deux / --address "
                               "TEXT or --file F.zka --contact N, one of them"));
        // Catches --file without --contact, and also --contact beside --address, where it would
        // otherwise be ignored without a word.
        if (fileGiven != args.isSet(QStringLiteral("contact")))
            return args.usage(
                QStringLiteral("--file et --contact vont ensemble / --file and --contact go together"));
        if (!fileGiven && args.isSet(QStringLiteral("address-index")))
            return args.usage(QStringLiteral("--address-index va avec --file / goes with --file"));
        // -1 means that no index was given. It lies outside the range the option accepts, so it
        // cannot be mistaken for a typed value.
        int addressIndex = -1;
        int copies = 1;
        if (!args.number(QStringLiteral("address-index"), addressIndex, 0, 999) ||
            !args.number(QStringLiteral("copies"), copies, 1, 999))
            return Exit::Usage;
        // The format and the page are settled before the contact file is opened, so a mistake in
        // them shows first.
        EnvelopeFormats formats;
        CEnveloppe format;
        if (!loadFormats(args, formats, err))
            return Exit::Failure;
        if (!chooseFormat(args, formats, format))
            return Exit::Usage;
        QPageLayout page;
        if (!envelopePage(args, format, page))
            return Exit::Usage;
        // With --file this value is replaced below.
        QString address = textArgument(args.value(QStringLiteral("address")));
        if (fileGiven) {
            Cli::Countries countries(args.countryFiles());
            ContactDocument document;
            if (!loadFile(args, document, countries, err))
                return Exit::Failure;
            int index = 0;
            if (!oneContact(args, document, index))
                return Exit::Usage;
            const CAbonne& contact = document.contacts[index];
            // Points into the document of this block. The address text is composed before the
            // block ends, so nothing refers to the document afterwards.
            const CAdresse* chosen = nullptr;
            // The index counts all addresses of the contact, not just the postal ones, and a wrong
            // one does not fall back. If address 0 is not postal and address 1 is, index 0 fails,
            // while leaving the option out picks address 1.
            if (addressIndex >= 0) {
                if (addressIndex < contact.addresses.size() && contact.addresses[addressIndex].isPostal())
                    chosen = &contact.addresses[addressIndex];
            } else {
                for (const CAdresse& a : contact.addresses) {
                    if (a.isPostal()) {
                        chosen = &a;
                        break;
                    }
                }
            }
            // Three cases meet here: an index past the end, an index of an address that is not
            // postal, and a contact without a postal address.
            if (!chosen) {
                Cli::report(err, QStringLiteral("--contact %1").arg(index),
                            QStringLiteral("pas d'adresse postale / no postal address"));
                return Exit::Failure;
            }
            address =
                AddressComposer::envelopeBlock(*chosen, CountryLookup::fromTable(countries.tableOrWarn(err)));
        }
        const FontMetricsMeasurer measurer;
        const bool headerGiven = args.isSet(QStringLiteral("header"));
        // Whether the option is set decides, not whether its text is empty, so an empty --header
        // replaces the header text of the format.
        PrintLayout layout = EnvelopeLayout::layout(
            format, headerGiven ? textArgument(args.value(QStringLiteral("header"))) : format.headerText,
            QStringList{address}, copies, measurer);
        // EnvelopeLayout::layout is not given the page, so its printable size is filled in
        // afterwards; it has to be there before writePdf. It is the area inside the margins, which
        // for a page from fullPage is the whole page.
        layout.printableMm = page.paintRect(QPageLayout::Millimeter).size();
        return writePdf(layout, args.value(QStringLiteral("output")), page, out, err) ? Exit::Success
                                                                                      : Exit::Failure;
    }
};

// Does for many contacts what print-envelope does for one: the chosen contacts are turned into a
// list of address texts, and a single layout with one header is made from them all.
class PrintMailingCommand final : public PrintCommand
{
public:
    PrintMailingCommand()
        : PrintCommand(
              QStringLiteral("print-mailing"),
              QStringLiteral("imprime les enveloppes d'un mailing postal en PDF / prints the envelopes of a "
                             "postal mailing to PDF"))
    {
        addOutput();
        addFile(true);
        addValue(QStringLiteral("mode"), QStringLiteral("first|list|all"),
                 QStringLiteral("which postal addresses of a contact: the first, those marked for printing "
                                "(default) or all"));
        addFlag(QStringLiteral("print-list"), QStringLiteral("only the chosen contacts marked for printing"));
        addEnvelopeOptions();
        addSelectionOptions(Cli::WhenNoneChosen::EveryContact);
        addSettingsOption();
        addDataFileOptions();
    }

protected:
    Exit execute(const Cli::Arguments& args, QTextStream& out, QTextStream& err) const override
    {
        int copies = 1;
        if (!args.number(QStringLiteral("copies"), copies, 1, 999))
            return Exit::Usage;
        // Without --mode the addresses marked for printing are used.
        const QString modeText = args.value(QStringLiteral("mode"), QStringLiteral("list"));
        // The position in this list is cast to EnvelopeLayout::MailingMode below, so first, list
        // and all must stay in the order of that enum's values.
        const QStringList modes{QStringLiteral("first"), QStringLiteral("list"), QStringLiteral("all")};
        const qsizetype mode = modes.indexOf(modeText);
        if (mode < 0)
            return args.usage(
                QStringLiteral("--mode : first, list ou all attendu / first, list or all expected: ") +
                modeText);
        Cli::Countries countries(args.countryFiles());
        ContactDocument document;
        if (!loadFile(args, document, countries, err))
            return Exit::Failure;
        // The pointers lead into document, which is declared in the same function and lives until
        // the PDF is written.
        QList<const CAbonne*> contacts;
        if (!chooseContacts(args, document, contacts))
            return Exit::Usage;
        EnvelopeFormats formats;
        CEnveloppe format;
        if (!loadFormats(args, formats, err))
            return Exit::Failure;
        if (!chooseFormat(args, formats, format))
            return Exit::Usage;
        QPageLayout page;
        if (!envelopePage(args, format, page))
            return Exit::Usage;
        // Contacts and addresses are narrowed separately: --print-list has already dropped whole
        // contacts, and the mode now picks among the addresses of those left.
        const QStringList addresses =
            EnvelopeLayout::mailingAddresses(contacts, static_cast<EnvelopeLayout::MailingMode>(mode),
                                             CountryLookup::fromTable(countries.tableOrWarn(err)));
        // Happens when no chosen contact has a postal address that fits the mode, or when
        // --print-list left no contact. It counts as a failure and no PDF is written.
        if (addresses.isEmpty()) {
            Cli::report(err, args.value(QStringLiteral("file")),
                        QStringLiteral("aucune adresse postale à imprimer / no postal address to print"));
            return Exit::Failure;
        }
        const FontMetricsMeasurer measurer;
        const bool headerGiven = args.isSet(QStringLiteral("header"));
        PrintLayout layout = EnvelopeLayout::layout(
            format, headerGiven ? textArgument(args.value(QStringLiteral("header"))) : format.headerText,
            addresses, copies, measurer);
        // Same step as in print-envelope: the layout learns the printable area only here, before
        // it is written.
        layout.printableMm = page.paintRect(QPageLayout::Millimeter).size();
        return writePdf(layout, args.value(QStringLiteral("output")), page, out, err) ? Exit::Success
                                                                                      : Exit::Failure;
    }
};

// Page for the sheet and the selection, which have no envelope format to take it from.
bool documentPage(const Cli::Arguments& args, QPageLayout& page)
{
    QSizeF size = QPageSize(QPageSize::A4).size(QPageSize::Millimeter);
    // size already holds A4 and is overwritten only when --page is given, so leaving the option
    // out cannot fail.
    if (args.isSet(QStringLiteral("page")) && !parsePage(args.value(QStringLiteral("page")), size)) {
        args.usage(QStringLiteral("--page : A4 | Letter | LARGEURxHAUTEUR / WIDTHxHEIGHT (mm)"));
        return false;
    }
    page = fullPage(size);
    return true;
}

// Prints one contact, with its contents governed by the stored sheet settings. The page and the
// contact number are the choices left to the command line.
class PrintSheetCommand final : public PrintCommand
{
public:
    PrintSheetCommand()
        : PrintCommand(
              QStringLiteral("print-sheet"),
              QStringLiteral("imprime la fiche d'un abonné en PDF / prints a contact's sheet to PDF"))
    {
        addOutput();
        addFile(true);
        addOption(Cli::Option::value(QStringLiteral("contact"), QStringLiteral("N"),
                                     QStringLiteral("the contact N, from 0 in file order"))
                      .makeRequired());
        addPageOption();
        addSettingsOption();
        addDataFileOptions();
        addNote(
            QStringLiteral("What the sheet shows comes from the settings of the window's sheet printing."));
    }

protected:
    Exit execute(const Cli::Arguments& args, QTextStream& out, QTextStream& err) const override
    {
        // The page is checked before the contact file is read; the contact number can be checked
        // only after, as its limit is the number of contacts.
        QPageLayout page;
        if (!documentPage(args, page))
            return Exit::Usage;
        Cli::Countries countries(args.countryFiles());
        ContactDocument document;
        if (!loadFile(args, document, countries, err))
            return Exit::Failure;
        int index = 0;
        if (!oneContact(args, document, index))
            return Exit::Usage;
        const CAbonne& contact = document.contacts[index];
        const SheetSettings settings = SheetSettings::read(args.settings());
        // Stays empty unless the contact has no photo of its own and names a default one. That
        // name gets .img added and is looked up in the data folder: a default photo called x is
        // read from x.img.
        CImage defaultPhoto;
        if (contact.photo.isEmpty() && !contact.defaultPhoto.isEmpty())
            defaultPhoto.LoadFile(DataFolder::file(contact.defaultPhoto + QStringLiteral(".img")));
        const FontMetricsMeasurer measurer;
        // Unlike the envelope layout, this one is given the printable size directly, so nothing
        // has to be filled in before writing.
        const PrintLayout layout = ContactSheetLayout::layout(
            contact, settings, page.paintRect(QPageLayout::Millimeter).size(),
            CountryLookup::fromTable(countries.tableOrWarn(err)), measurer, defaultPhoto);
        return writePdf(layout, args.value(QStringLiteral("output")), page, out, err) ? Exit::Success
                                                                                      : Exit::Failure;
    }
};

// Starts from the stored selection settings and replaces what the options name. Options are
// checked first, then the combination, and only then is the contact file read.
class PrintSelectionCommand final : public PrintCommand
{
public:
    PrintSelectionCommand()
        : PrintCommand(
              QStringLiteral("print-selection"),
              QStringLiteral("imprime la liste des abonnés choisis en PDF / prints the memo list of the "
                             "chosen contacts to PDF"))
    {
        addOutput();
        addFile(true);
        addValue(
            QStringLiteral("phones"), QStringLiteral("none|list|all"),
            QStringLiteral("the phones: none, those marked for printing, or all (default: the settings')"));
        addValue(QStringLiteral("addresses"), QStringLiteral("none|list|all"),
                 QStringLiteral("the addresses, the same way"));
        addFlag(QStringLiteral("wrap"), QStringLiteral("wrap long lines instead of cutting them"));
        addValue(QStringLiteral("margins"), QStringLiteral("L,R,T,B"),
                 QStringLiteral("the margins, 0 to 200 mm each (default: the settings')"));
        addFlag(QStringLiteral("print-list"), QStringLiteral("only the chosen contacts marked for printing"));
        addPageOption();
        addSelectionOptions(Cli::WhenNoneChosen::EveryContact);
        addSettingsOption();
        addDataFileOptions();
    }

protected:
    Exit execute(const Cli::Arguments& args, QTextStream& out, QTextStream& err) const override
    {
        SelectionSettings settings = SelectionSettings::read(args.settings());
        // Wrapping depends on the flag alone: without --wrap long lines are cut, whatever the
        // settings say. The phones, addresses and margins keep their stored values when their
        // options are absent.
        settings.wrap = args.isSet(QStringLiteral("wrap"));
        // readChoice has already reported the bad word. The phones are checked first, so if both
        // options are wrong only that error appears.
        if (!readChoice(args, QStringLiteral("phones"), settings.phones) ||
            !readChoice(args, QStringLiteral("addresses"), settings.addresses))
            return Exit::Usage;
        if (args.isSet(QStringLiteral("margins"))) {
            const QStringList parts = args.value(QStringLiteral("margins")).split(QLatin1Char(','));
            QList<int> values;
            // Parts that are not whole numbers from 0 to 200 are dropped here and show up as a
            // wrong count below.
            for (const QString& p : parts) {
                bool ok = false;
                const int v = p.toInt(&ok);
                if (ok && v >= 0 && v <= 200)
                    values.append(v);
            }
            // Both counts are needed. 10,10,x,10 has four parts but three values; 10,10,x,10,10
            // has four values but five parts. Either one is refused.
            if (values.size() != 4 || parts.size() != 4)
                return args.usage(
                    QStringLiteral("--margins GAUCHE,DROITE,HAUT,BAS / LEFT,RIGHT,TOP,BOTTOM (0..200 mm)"));
            // The order is left, right, top, bottom, as the help of --margins gives it.
            settings.marginLeft = values[0];
            settings.marginRight = values[1];
            settings.marginTop = values[2];
            settings.marginBottom = values[3];
        }
        QPageLayout page;
        if (!documentPage(args, page))
            return Exit::Usage;
        // Asked once the options are in place, because the settings and the command line can
        // together leave nothing to print, for instance phones off in the settings and --addresses
        // none.
        if (!settings.canPrint())
            return args.usage(
                QStringLiteral("--phones none et --addresses none : rien à imprimer / nothing to print"));
        Cli::Countries countries(args.countryFiles());
        ContactDocument document;
        if (!loadFile(args, document, countries, err))
            return Exit::Failure;
        QList<const CAbonne*> contacts;
        if (!chooseContacts(args, document, contacts))
            return Exit::Usage;
        // Has to be set before the layout is made, since layout() receives it with the settings.
        settings.dpiX = settings.dpiY = 1200; // the PDF's resolution
        const FontMetricsMeasurer measurer;
        // With --print-list the contact list may be empty here; this command does not treat that
        // as an error.
        const PrintLayout layout =
            SelectionLayout::layout(contacts, settings, page.paintRect(QPageLayout::Millimeter).size(),
                                    CountryLookup::fromTable(countries.tableOrWarn(err)), measurer);
        return writePdf(layout, args.value(QStringLiteral("output")), page, out, err) ? Exit::Success
                                                                                      : Exit::Failure;
    }
};

// One text block of a format, header or address, with its font. Scripts read these key names, so
// renaming one breaks them. The order of the lines does not matter, since QJsonObject keeps its
// keys sorted.
QJsonObject blockJson(const TextBlock& b)
{
    const LogFont& f = b.font;
    return QJsonObject{{QStringLiteral("alignment"), b.alignment},
                       {QStringLiteral("face"), f.face()},
                       {QStringLiteral("height"), f.height},
                       {QStringLiteral("width"), f.width},
                       {QStringLiteral("escapement"), f.escapement},
                       {QStringLiteral("orientation"), f.orientation},
                       {QStringLiteral("weight"), f.weight},
                       {QStringLiteral("italic"), f.italic},
                       {QStringLiteral("underline"), f.underline},
                       {QStringLiteral("strikeOut"), f.strikeOut},
                       {QStringLiteral("charSet"), f.charSet},
                       {QStringLiteral("outPrecision"), f.outPrecision},
                       {QStringLiteral("clipPrecision"), f.clipPrecision},
                       {QStringLiteral("quality"), f.quality},
                       {QStringLiteral("pitchAndFamily"), f.pitchAndFamily},
                       {QStringLiteral("colour"), static_cast<qint64>(b.colour)},
                       {QStringLiteral("pointSize"), b.pointSize},
                       {QStringLiteral("left"), b.left},
                       {QStringLiteral("top"), b.top}};
}

// The fields listed first are present for every format. The keys image and printer are added only
// when the format has them, so a reader of the JSON must test for them.
QJsonObject formatJson(const CEnveloppe& e)
{
    // The stored printer block appears only as its size in bytes; what could be read from it
    // follows under the key printer.
    QJsonObject o{{QStringLiteral("name"), e.name},
                  {QStringLiteral("driverName"), e.driverName},
                  {QStringLiteral("portName"), e.portName},
                  {QStringLiteral("deviceName"), e.deviceName},
                  {QStringLiteral("headerText"), e.headerText},
                  {QStringLiteral("header"), blockJson(e.header)},
                  {QStringLiteral("address"), blockJson(e.address)},
                  {QStringLiteral("imageLeft"), e.imageLeft},
                  {QStringLiteral("imageTop"), e.imageTop},
                  {QStringLiteral("imageWidth"), e.imageWidth},
                  {QStringLiteral("imageHeight"), e.imageHeight},
                  {QStringLiteral("keepProportions"), e.keepProportions},
                  {QStringLiteral("printerBlockSize"), e.printerSettings.size()}};
    if (e.hasImage()) {
        o.insert(QStringLiteral("image"),
                 QJsonObject{{QStringLiteral("width"), e.image.width()},
                             {QStringLiteral("height"), e.image.height()},
                             {QStringLiteral("bits"), e.image.bitCount()},
                             {QStringLiteral("transparency"), static_cast<qint64>(e.image.transparency())}});
    }
    // The same stored printer that envelopePage takes the page from, so this shows which paper an
    // envelope gets without --page.
    if (const auto p = e.storedPrinter()) {
        o.insert(QStringLiteral("printer"),
                 QJsonObject{{QStringLiteral("name"), p->printerName},
                             {QStringLiteral("pageSizeId"), p->pageSizeId},
                             {QStringLiteral("pageWidthMm"), p->pageSizeMm.width()},
                             {QStringLiteral("pageHeightMm"), p->pageSizeMm.height()},
                             {QStringLiteral("orientation"), p->orientation},
                             {QStringLiteral("paperSource"), p->paperSource},
                             {QStringLiteral("resolution"), p->resolution}});
    }
    return o;
}

// Like loadFormats, but for a path given as an argument, without looking at the settings.
bool readFormatsFile(const QString& path, EnvelopeFormats& formats, QTextStream& err)
{
    const EnvelopeFormats::Result result = formats.load(path);
    if (result == EnvelopeFormats::Result::Ok)
        return true;
    QString message = oneLine(StringTable::text(EnvelopeFormats::messageId(result)));
    // Tells how many formats were read before the damage. The result is still false, so convert
    // does not write a new file holding only part of the formats.
    if (result == EnvelopeFormats::Result::Damaged)
        message += QStringLiteral(" (%1 formats lus / read)").arg(formats.count());
    Cli::report(err, path, message);
    return false;
}

// The envelope sizes of French and international mail, landscape, with the address where the
// postal services want it and a header block at the top left for a return address.
EnvelopeFormats standardFormats()
{
    // One row per format. left and top are the position of the address block, copied unchanged
    // into the new format; for DL they are 110 and 50.
    struct Size
    {
        const char* name;
        int left, top;
    };
    // Add a size by adding a row. The names hold characters beyond ASCII, such as the degree sign,
    // so they have to be decoded as UTF-8 below.
    const Size sizes[] = {{"DL 110 x 220 mm", 110, 50},          {"C6 114 x 162 mm", 75, 55},
                          {"C5 162 x 229 mm", 110, 80},          {"C4 229 x 324 mm", 160, 120},
                          {"C6/C5 114 x 229 mm", 115, 55},       {"US n°10 (4 1/8 x 9 1/2 in)", 120, 50},
                          {"Monarch (3 7/8 x 7 1/2 in)", 90, 48}};
    EnvelopeFormats formats;
    for (const Size& s : sizes) {
        // newFormat() supplies whatever is not set here; this loop changes just the name and the
        // positions of the two blocks.
        CEnveloppe e = CEnveloppe::newFormat();
        e.name = QString::fromUtf8(s.name);
        e.header.left = 10;
        e.header.top = 10;
        e.address.left = s.left;
        e.address.top = s.top;
        // The order in the file comes from insertSorted, not from the table. It matters to
        // printing: chooseFormat falls back on the first format of the file.
        formats.insertSorted(e);
    }
    return formats;
}

// Shared by convert and standard. Whatever the reason for a failed save, the same message is
// shown.
Exit saveFormats(const EnvelopeFormats& formats, const QString& path, QTextStream& out, QTextStream& err)
{
    if (formats.save(path) != EnvelopeFormats::Result::Ok) {
        Cli::report(err, path, oneLine(StringTable::text(1071)));
        return Exit::Failure;
    }
    out << "written: " << QFileInfo(path).fileName() << " (" << formats.count() << " formats)\n";
    return Exit::Success;
}

// Works on the formats file alone. It derives directly from Cli::Command, since it writes no PDF
// and needs neither the graphical part of Qt nor a contact file.
class EnvelopesCommand final : public Cli::Command
{
public:
    EnvelopesCommand()
        : Command(QStringLiteral("envelopes"),
                  QStringLiteral(
                      "le fichier des formats d'enveloppe / the envelope formats file: info F.zke | dump "
                      "F.zke | convert IN.zke OUT.zke | standard OUT.zke"))
    {
        addPositional(
            {QStringLiteral("info|dump|convert|standard"),
             QStringLiteral("info: the formats, one a line; dump: every field as JSON; convert: read and "
                            "write again; standard: write the shipped formats (DL, C6, C5...)")});
        // Accepts one or two files, because the number depends on the action; execute() checks the
        // exact count.
        addPositional(
            {QStringLiteral("FILE.zke"), QStringLiteral("the formats file (convert: IN then OUT)"), 1, 2});
    }

protected:
    Exit execute(const Cli::Arguments& args, QTextStream& out, QTextStream& err) const override
    {
        // The first positional argument is the action and those after it are the files.
        const QString action = args.positional(0);
        const QStringList files = args.positional().mid(1);
        const qsizetype expected = action == u"convert" ? 2 : 1;
        const QStringList actions{QStringLiteral("info"), QStringLiteral("dump"), QStringLiteral("convert"),
                                  QStringLiteral("standard")};
        // The action is checked before the number of files, so a mistyped action is reported as
        // such and not as a wrong count.
        if (!actions.contains(action))
            return args.usage(QStringLiteral("action inconnue / unknown action: %1 (%2)")
                                  .arg(action, actions.join(QStringLiteral(", "))));
        if (files.size() != expected)
            return args.usage(expected == 2
                                  ? QStringLiteral("convert IN.zke OUT.zke : deux fichiers / two files")
                                  : QStringLiteral("%1 : un seul fichier / one file").arg(action));
        // Handled before anything is loaded: here the first file is the one to write, and it need
        // not exist yet. For the other three actions it is the one to read.
        if (action == u"standard")
            return saveFormats(standardFormats(), files[0], out, err);
        EnvelopeFormats formats;
        if (!readFormatsFile(files[0], formats, err))
            return Exit::Failure;
        if (action == u"convert")
            return saveFormats(formats, files[1], out, err);
        if (action == u"dump") {
            // The list is wrapped in an object under the key formats, so a file without formats
            // still gives a valid document with an empty list.
            QJsonArray list;
            for (const CEnveloppe& e : formats.formats)
                list.append(formatJson(e));
            out << QString::fromUtf8(QJsonDocument(QJsonObject{{QStringLiteral("formats"), list}}).toJson());
            return Exit::Success;
        }
        // A line reads, for example, 0: NAME | printer: DEVICE | image 300x200. The number is the
        // position in the file, from 0, and the image part is left out when there is none.
        out << "formats: " << formats.count() << '\n';
        for (int i = 0; i < formats.count(); ++i) {
            const CEnveloppe& e = formats.formats[i];
            out << i << ": " << e.name;
            // An empty device name means no printer. A named printer whose stored settings cannot
            // be used on this system is still listed, with a remark.
            if (e.deviceName.isEmpty())
                out << " | no printer";
            else
                out << " | printer: " << e.deviceName
                    << (e.hasUsableStoredPrinter() ? "" : " (settings not usable here)");
            if (e.hasImage())
                out << " | image " << e.image.width() << 'x' << e.image.height();
            out << '\n';
        }
        return Exit::Success;
    }
};

// These objects are constructed before main() runs and make the commands known. A new command
// class needs its own line here; otherwise it compiles but cannot be called.
const Cli::Registration<PrintEnvelopeCommand> regEnvelope;
const Cli::Registration<PrintMailingCommand> regMailing;
const Cli::Registration<PrintSheetCommand> regSheet;
const Cli::Registration<PrintSelectionCommand> regSelection;
const Cli::Registration<EnvelopesCommand> regEnvelopes;

} // namespace
