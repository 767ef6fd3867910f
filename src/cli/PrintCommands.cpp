// print-envelope, print-mailing, print-sheet, print-selection and envelopes: printing to PDF and
// the envelope-format file (.zke) from the command line.

#include "CliCommand.h"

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
#include <memory>

namespace {

using Cli::Exit;
using Cli::oneLine;

// The contact file of --file: a usage error without the option.
Exit loadFileOption(const QString& path, ContactDocument& document, Cli::Countries& countries, QTextStream& err)
{
    if (path.isEmpty()) {
        err << "zorvik-cli: --file FICHIER.zka est requis / is required\n";
        return Exit::Usage;
    }
    return Cli::loadContacts(path, document, countries, err) ? Exit::Success : Exit::Failure;
}

bool unexpected(const QStringList& args, QTextStream& err)
{
    if (args.isEmpty())
        return false;
    err << "zorvik-cli: argument inattendu / unexpected argument: " << args.first() << '\n';
    return true;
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

// "--phones list": none, list or all.
bool takeChoice(QStringList& args, const QString& option, int& value, QTextStream& err)
{
    const QString text = Cli::takeOption(args, option);
    if (text.isEmpty())
        return true;
    const QStringList names{QStringLiteral("none"), QStringLiteral("list"), QStringLiteral("all")};
    const qsizetype at = names.indexOf(text);
    if (at < 0) {
        err << "zorvik-cli: " << option << ": none | list | all\n";
        return false;
    }
    value = static_cast<int>(at);
    return true;
}

// Typed texts may carry "\n" for a line break.
QString textArgument(const QString& text)
{
    QString t = text;
    t.replace(QStringLiteral("\\n"), QStringLiteral("\r\n"));
    t.replace(QStringLiteral("\r\r\n"), QStringLiteral("\r\n"));
    QString out;
    for (qsizetype i = 0; i < t.size(); ++i) {
        if (t[i] == QLatin1Char('\n') && (i == 0 || t[i - 1] != QLatin1Char('\r')))
            out += QLatin1Char('\r');
        out += t[i];
    }
    return out;
}

// A page size: "A4", "Letter", "DL", "C5", ... or "WIDTHxHEIGHT" in millimetres.
bool parsePage(const QString& text, QSizeF& size)
{
    static const QRegularExpression dims(QStringLiteral("^(\\d+(?:\\.\\d+)?)[xX](\\d+(?:\\.\\d+)?)$"));
    const QRegularExpressionMatch m = dims.match(text);
    if (m.hasMatch()) {
        size = QSizeF(m.captured(1).toDouble(), m.captured(2).toDouble());
        return size.width() >= 10 && size.height() >= 10 && size.width() <= 2000 && size.height() <= 2000;
    }
    if (text.compare(QLatin1String("A4"), Qt::CaseInsensitive) == 0) {
        size = QPageSize(QPageSize::A4).size(QPageSize::Millimeter);
        return true;
    }
    if (text.compare(QLatin1String("Letter"), Qt::CaseInsensitive) == 0) {
        size = QPageSize(QPageSize::Letter).size(QPageSize::Millimeter);
        return true;
    }
    size = EnvelopeLayout::pageSizeFromName(text);
    return size.isValid();
}

QPageLayout fullPage(const QSizeF& mm)
{
    // Page sizes are portrait; the orientation turns them.
    const QSizeF portrait(qMin(mm.width(), mm.height()), qMax(mm.width(), mm.height()));
    const QPageSize size(portrait, QPageSize::Millimeter, QString(), QPageSize::ExactMatch);
    return QPageLayout(size, mm.width() > mm.height() ? QPageLayout::Landscape : QPageLayout::Portrait,
                       QMarginsF(), QPageLayout::Millimeter);
}

bool writePdf(const PrintLayout& layout, const QString& path, const QPageLayout& page, QTextStream& out,
              QTextStream& err)
{
    QString error;
    if (!PageRenderer::writePdf(layout, path, page, &error)) {
        err << "zorvik-cli: " << path << ": " << error << '\n';
        return false;
    }
    out << "written: " << QFileInfo(path).fileName() << " (" << layout.pages.size() << " pages)\n";
    return true;
}

bool loadFormats(const QString& given, EnvelopeFormats& formats, QTextStream& err)
{
    const QString path = given.isEmpty() ? EnvelopeFormats::configuredPath(SettingsStore()) : given;
    const EnvelopeFormats::Result result = formats.load(path);
    if (result == EnvelopeFormats::Result::Ok)
        return true;
    err << "zorvik-cli: " << path << ": " << oneLine(StringTable::text(EnvelopeFormats::messageId(result))) << '\n';
    return false;
}

// The format named by --format (case ignored), else by the setting "DefaultEnveloppeAdr".
bool chooseFormat(QStringList& args, const EnvelopeFormats& formats, CEnveloppe& format, QTextStream& err)
{
    QString name = Cli::takeOption(args, QStringLiteral("--format"));
    if (name.isEmpty())
        name = SettingsStore().setting(QStringLiteral("DefaultEnveloppeAdr"), QString());
    const int index = formats.indexOf(name);
    if (index < 0) {
        err << "zorvik-cli: format d'enveloppe inconnu / unknown envelope format: '" << name << "'\n";
        err << "  formats:";
        for (const QString& n : formats.names())
            err << " '" << n << "'";
        err << '\n';
        return false;
    }
    format = formats.formats.at(index);
    return true;
}

// The envelope page: --page, else the stored printer's paper, else the size the format's name
// gives.
bool envelopePage(QStringList& args, const CEnveloppe& format, QPageLayout& page, QTextStream& err)
{
    const QString pageText = Cli::takeOption(args, QStringLiteral("--page"));
    QSizeF size;
    if (!pageText.isEmpty()) {
        if (!parsePage(pageText, size)) {
            err << "zorvik-cli: --page: A4 | Letter | DL | C5 | ... | WIDTHxHEIGHT (mm)\n";
            return false;
        }
        page = fullPage(size);
        return true;
    }
    if (const auto printer = format.storedPrinter()) {
        page = printer->pageLayout();
        return true;
    }
    size = EnvelopeLayout::pageSizeFromName(format.name);
    if (!size.isValid()) {
        err << "zorvik-cli: la taille de l'enveloppe est inconnue, indiquez --page / unknown envelope size, give --page\n";
        return false;
    }
    page = fullPage(size);
    return true;
}

// The contacts chosen by --contact N (repeatable), --list NAME and --print-list, in file order.
bool chooseContacts(QStringList& args, const ContactDocument& document, QList<const CAbonne*>& chosen,
                    QTextStream& err)
{
    QList<int> indices;
    while (args.contains(QStringLiteral("--contact"))) {
        const QString text = Cli::takeOption(args, QStringLiteral("--contact"));
        bool ok = false;
        const int index = text.toInt(&ok);
        if (!ok || index < 0 || index >= document.contacts.size()) {
            err << "zorvik-cli: --contact: " << text << ": 0.." << document.contacts.size() - 1 << '\n';
            return false;
        }
        indices.append(index);
    }
    const QString list = Cli::takeOption(args, QStringLiteral("--list"));
    quint64 bit = 0;
    if (!list.isEmpty()) {
        const int at = document.findList(list);
        if (at < 0) {
            err << "zorvik-cli: liste inconnue / unknown list: " << list << '\n';
            return false;
        }
        bit = document.lists[at].bit;
    }
    const bool printList = Cli::takeFlag(args, QStringLiteral("--print-list"));
    std::sort(indices.begin(), indices.end());
    for (int i = 0; i < document.contacts.size(); ++i) {
        const CAbonne& c = document.contacts[i];
        if (!indices.isEmpty() && !std::binary_search(indices.begin(), indices.end(), i))
            continue;
        if (bit != 0 && !c.isMemberOf(bit))
            continue;
        if (printList && !c.printFlag)
            continue;
        chosen.append(&c);
    }
    return true;
}

Exit printEnvelope(const QStringList& arguments, QTextStream& out, QTextStream& err)
{
    QStringList args = arguments;
    const QString output = Cli::takeOption(args, QStringLiteral("--output"));
    const QString formatsPath = Cli::takeOption(args, QStringLiteral("--formats"));
    const QString file = Cli::takeOption(args, QStringLiteral("--file"));
    const QString contactText = Cli::takeOption(args, QStringLiteral("--contact"));
    const bool headerGiven = args.contains(QStringLiteral("--header"));
    const QString header = textArgument(Cli::takeOption(args, QStringLiteral("--header")));
    const bool addressGiven = args.contains(QStringLiteral("--address"));
    const QString addressText = textArgument(Cli::takeOption(args, QStringLiteral("--address")));
    int addressIndex = -1;
    int copies = 1;
    if (!takeNumber(args, QStringLiteral("--address-index"), addressIndex, 0, 999, err)
        || !takeNumber(args, QStringLiteral("--copies"), copies, 1, 999, err))
        return Exit::Usage;
    EnvelopeFormats formats;
    CEnveloppe format;
    if (!loadFormats(formatsPath, formats, err))
        return Exit::Failure;
    if (!chooseFormat(args, formats, format, err))
        return Exit::Usage;
    QPageLayout page;
    if (!envelopePage(args, format, page, err))
        return Exit::Usage;
    if (unexpected(args, err) || output.isEmpty() || (addressGiven == !file.isEmpty())) {
        err << "usage: zorvik-cli print-envelope --output OUT.pdf (--address TEXT | --file F.zka --contact N "
               "[--address-index K]) [--formats F.zke] [--format NAME] [--header TEXT] [--copies N] [--page SIZE]\n";
        return Exit::Usage;
    }
    QString address = addressText;
    if (!file.isEmpty()) {
        Cli::Countries countries;
        ContactDocument document;
        if (const Exit loaded = loadFileOption(file, document, countries, err); loaded != Exit::Success)
            return loaded;
        bool ok = false;
        const int index = contactText.toInt(&ok);
        if (!ok || index < 0 || index >= document.contacts.size()) {
            err << "zorvik-cli: --contact: " << contactText << ": 0.." << document.contacts.size() - 1 << '\n';
            return Exit::Usage;
        }
        const CAbonne& contact = document.contacts[index];
        const CAdresse* chosen = nullptr;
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
        if (!chosen) {
            err << "zorvik-cli: pas d'adresse postale / no postal address\n";
            return Exit::Failure;
        }
        address =
            AddressComposer::envelopeBlock(*chosen, CountryLookup::fromTable(countries.tableOrWarn(err)));
    }
    const FontMetricsMeasurer measurer;
    PrintLayout layout = EnvelopeLayout::layout(format, headerGiven ? header : format.headerText,
                                                QStringList{address}, copies, measurer);
    layout.printableMm = page.paintRect(QPageLayout::Millimeter).size();
    return writePdf(layout, output, page, out, err) ? Exit::Success : Exit::Failure;
}

Exit printMailing(const QStringList& arguments, QTextStream& out, QTextStream& err)
{
    QStringList args = arguments;
    const QString output = Cli::takeOption(args, QStringLiteral("--output"));
    const QString formatsPath = Cli::takeOption(args, QStringLiteral("--formats"));
    const QString file = Cli::takeOption(args, QStringLiteral("--file"));
    const bool headerGiven = args.contains(QStringLiteral("--header"));
    const QString header = textArgument(Cli::takeOption(args, QStringLiteral("--header")));
    const QString modeText = Cli::takeOption(args, QStringLiteral("--mode"), QStringLiteral("list"));
    int copies = 1;
    if (!takeNumber(args, QStringLiteral("--copies"), copies, 1, 999, err))
        return Exit::Usage;
    const QStringList modes{QStringLiteral("first"), QStringLiteral("list"), QStringLiteral("all")};
    const qsizetype mode = modes.indexOf(modeText);
    if (mode < 0) {
        err << "zorvik-cli: --mode: first | list | all\n";
        return Exit::Usage;
    }
    Cli::Countries countries;
    ContactDocument document;
    if (const Exit loaded = loadFileOption(file, document, countries, err); loaded != Exit::Success)
        return loaded;
    QList<const CAbonne*> contacts;
    if (!chooseContacts(args, document, contacts, err))
        return Exit::Usage;
    EnvelopeFormats formats;
    CEnveloppe format;
    if (!loadFormats(formatsPath, formats, err))
        return Exit::Failure;
    if (!chooseFormat(args, formats, format, err))
        return Exit::Usage;
    QPageLayout page;
    if (!envelopePage(args, format, page, err))
        return Exit::Usage;
    if (unexpected(args, err) || output.isEmpty()) {
        err << "usage: zorvik-cli print-mailing --output OUT.pdf --file F.zka [--contact N]... [--list NAME] "
               "[--print-list] [--mode first|list|all] [--formats F.zke] [--format NAME] [--header TEXT] "
               "[--copies N] [--page SIZE]\n";
        return Exit::Usage;
    }
    const QStringList addresses =
        EnvelopeLayout::mailingAddresses(contacts, static_cast<EnvelopeLayout::MailingMode>(mode),
                                         CountryLookup::fromTable(countries.tableOrWarn(err)));
    if (addresses.isEmpty()) {
        err << "zorvik-cli: aucune adresse postale à imprimer / no postal address to print\n";
        return Exit::Failure;
    }
    const FontMetricsMeasurer measurer;
    PrintLayout layout = EnvelopeLayout::layout(format, headerGiven ? header : format.headerText, addresses,
                                                copies, measurer);
    layout.printableMm = page.paintRect(QPageLayout::Millimeter).size();
    return writePdf(layout, output, page, out, err) ? Exit::Success : Exit::Failure;
}

std::unique_ptr<SettingsStore> settingsFrom(const QString& ini)
{
    return ini.isEmpty() ? std::make_unique<SettingsStore>() : std::make_unique<SettingsStore>(ini);
}

bool documentPage(QStringList& args, QPageLayout& page, QTextStream& err)
{
    QSizeF size = QPageSize(QPageSize::A4).size(QPageSize::Millimeter);
    const QString text = Cli::takeOption(args, QStringLiteral("--page"));
    if (!text.isEmpty() && !parsePage(text, size)) {
        err << "zorvik-cli: --page: A4 | Letter | WIDTHxHEIGHT (mm)\n";
        return false;
    }
    page = fullPage(size);
    return true;
}

Exit printSheet(const QStringList& arguments, QTextStream& out, QTextStream& err)
{
    QStringList args = arguments;
    const QString output = Cli::takeOption(args, QStringLiteral("--output"));
    const QString file = Cli::takeOption(args, QStringLiteral("--file"));
    const QString contactText = Cli::takeOption(args, QStringLiteral("--contact"));
    const QString ini = Cli::takeOption(args, QStringLiteral("--settings"));
    QPageLayout page;
    if (!documentPage(args, page, err))
        return Exit::Usage;
    if (unexpected(args, err) || output.isEmpty() || contactText.isEmpty()) {
        err << "usage: zorvik-cli print-sheet --output OUT.pdf --file F.zka --contact N [--settings F.ini] "
               "[--page SIZE]\n";
        return Exit::Usage;
    }
    const std::unique_ptr<SettingsStore> store = settingsFrom(ini);
    Cli::Countries countries(Cli::CountryFiles::from(*store));
    ContactDocument document;
    if (const Exit loaded = loadFileOption(file, document, countries, err); loaded != Exit::Success)
        return loaded;
    bool ok = false;
    const int index = contactText.toInt(&ok);
    if (!ok || index < 0 || index >= document.contacts.size()) {
        err << "zorvik-cli: --contact: " << contactText << ": 0.." << document.contacts.size() - 1 << '\n';
        return Exit::Usage;
    }
    const CAbonne& contact = document.contacts[index];
    const SheetSettings settings = SheetSettings::read(*store);
    CImage defaultPhoto;
    if (contact.photo.isEmpty() && !contact.defaultPhoto.isEmpty())
        defaultPhoto.LoadFile(DataFolder::file(contact.defaultPhoto + QStringLiteral(".img")));
    const FontMetricsMeasurer measurer;
    const PrintLayout layout = ContactSheetLayout::layout(
        contact, settings, page.paintRect(QPageLayout::Millimeter).size(),
        CountryLookup::fromTable(countries.tableOrWarn(err)), measurer, defaultPhoto);
    return writePdf(layout, output, page, out, err) ? Exit::Success : Exit::Failure;
}

Exit printSelection(const QStringList& arguments, QTextStream& out, QTextStream& err)
{
    QStringList args = arguments;
    const QString output = Cli::takeOption(args, QStringLiteral("--output"));
    const QString file = Cli::takeOption(args, QStringLiteral("--file"));
    const QString ini = Cli::takeOption(args, QStringLiteral("--settings"));
    const QString margins = Cli::takeOption(args, QStringLiteral("--margins"));
    const std::unique_ptr<SettingsStore> store = settingsFrom(ini);
    SelectionSettings settings = SelectionSettings::read(*store);
    settings.wrap = Cli::takeFlag(args, QStringLiteral("--wrap"));
    if (!takeChoice(args, QStringLiteral("--phones"), settings.phones, err)
        || !takeChoice(args, QStringLiteral("--addresses"), settings.addresses, err))
        return Exit::Usage;
    if (!margins.isEmpty()) {
        const QStringList parts = margins.split(QLatin1Char(','));
        QList<int> values;
        for (const QString& p : parts) {
            bool ok = false;
            const int v = p.toInt(&ok);
            if (ok && v >= 0 && v <= 200)
                values.append(v);
        }
        if (values.size() != 4) {
            err << "zorvik-cli: --margins LEFT,RIGHT,TOP,BOTTOM (0..200 mm)\n";
            return Exit::Usage;
        }
        settings.marginLeft = values[0];
        settings.marginRight = values[1];
        settings.marginTop = values[2];
        settings.marginBottom = values[3];
    }
    QPageLayout page;
    if (!documentPage(args, page, err))
        return Exit::Usage;
    Cli::Countries countries(Cli::CountryFiles::from(*store));
    ContactDocument document;
    if (const Exit loaded = loadFileOption(file, document, countries, err); loaded != Exit::Success)
        return loaded;
    QList<const CAbonne*> contacts;
    if (!chooseContacts(args, document, contacts, err))
        return Exit::Usage;
    if (unexpected(args, err) || output.isEmpty()) {
        err << "usage: zorvik-cli print-selection --output OUT.pdf --file F.zka [--contact N]... [--list NAME] "
               "[--print-list] [--phones none|list|all] [--addresses none|list|all] [--wrap] "
               "[--margins L,R,T,B] [--settings F.ini] [--page SIZE]\n";
        return Exit::Usage;
    }
    if (!settings.canPrint()) {
        err << "zorvik-cli: --phones none et --addresses none: rien à imprimer / nothing to print\n";
        return Exit::Usage;
    }
    settings.dpiX = settings.dpiY = 1200; // the PDF's resolution
    const FontMetricsMeasurer measurer;
    const PrintLayout layout =
        SelectionLayout::layout(contacts, settings, page.paintRect(QPageLayout::Millimeter).size(),
                                CountryLookup::fromTable(countries.tableOrWarn(err)), measurer);
    return writePdf(layout, output, page, out, err) ? Exit::Success : Exit::Failure;
}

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

QJsonObject formatJson(const CEnveloppe& e)
{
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

bool readFormatsFile(const QString& path, EnvelopeFormats& formats, QTextStream& err)
{
    const EnvelopeFormats::Result result = formats.load(path);
    if (result == EnvelopeFormats::Result::Ok)
        return true;
    err << "zorvik-cli: " << path << ": " << oneLine(StringTable::text(EnvelopeFormats::messageId(result)));
    if (result == EnvelopeFormats::Result::Damaged)
        err << " (" << formats.count() << " formats lus / read)";
    err << '\n';
    return false;
}

// The envelope sizes of French and international mail, landscape, with the address where the
// postal services want it and a header block at the top left for a return address.
EnvelopeFormats standardFormats()
{
    struct Size
    {
        const char* name;
        int left, top;
    };
    const Size sizes[] = {
        {"DL 110 x 220 mm", 110, 50},     {"C6 114 x 162 mm", 75, 55},      {"C5 162 x 229 mm", 110, 80},
        {"C4 229 x 324 mm", 160, 120},    {"C6/C5 114 x 229 mm", 115, 55},  {"US n°10 (4 1/8 x 9 1/2 in)", 120, 50},
        {"Monarch (3 7/8 x 7 1/2 in)", 90, 48}};
    EnvelopeFormats formats;
    for (const Size& s : sizes) {
        CEnveloppe e = CEnveloppe::newFormat();
        e.name = QString::fromUtf8(s.name);
        e.header.left = 10;
        e.header.top = 10;
        e.address.left = s.left;
        e.address.top = s.top;
        formats.insertSorted(e);
    }
    return formats;
}

Exit envelopes(const QStringList& arguments, QTextStream& out, QTextStream& err)
{
    QStringList args = arguments;
    const QString sub = args.isEmpty() ? QString() : args.takeFirst();
    if (sub == u"info" && args.size() == 1) {
        EnvelopeFormats formats;
        if (!readFormatsFile(args.first(), formats, err))
            return Exit::Failure;
        out << "formats: " << formats.count() << '\n';
        for (int i = 0; i < formats.count(); ++i) {
            const CEnveloppe& e = formats.formats[i];
            out << i << ": " << e.name;
            if (e.deviceName.isEmpty())
                out << " | no printer";
            else
                out << " | printer: " << e.deviceName << (e.hasUsableStoredPrinter() ? "" : " (settings not usable here)");
            if (e.hasImage())
                out << " | image " << e.image.width() << 'x' << e.image.height();
            out << '\n';
        }
        return Exit::Success;
    }
    if (sub == u"dump" && args.size() == 1) {
        EnvelopeFormats formats;
        if (!readFormatsFile(args.first(), formats, err))
            return Exit::Failure;
        QJsonArray list;
        for (const CEnveloppe& e : formats.formats)
            list.append(formatJson(e));
        out << QString::fromUtf8(QJsonDocument(QJsonObject{{QStringLiteral("formats"), list}}).toJson());
        return Exit::Success;
    }
    if (sub == u"convert" && args.size() == 2) {
        EnvelopeFormats formats;
        if (!readFormatsFile(args.at(0), formats, err))
            return Exit::Failure;
        if (formats.save(args.at(1)) != EnvelopeFormats::Result::Ok) {
            err << "zorvik-cli: " << args.at(1) << ": " << oneLine(StringTable::text(1071)) << '\n';
            return Exit::Failure;
        }
        out << "written: " << QFileInfo(args.at(1)).fileName() << " (" << formats.count() << " formats)\n";
        return Exit::Success;
    }
    if (sub == u"standard" && args.size() == 1) {
        const EnvelopeFormats formats = standardFormats();
        if (formats.save(args.first()) != EnvelopeFormats::Result::Ok) {
            err << "zorvik-cli: " << args.first() << ": " << oneLine(StringTable::text(1071)) << '\n';
            return Exit::Failure;
        }
        out << "written: " << QFileInfo(args.first()).fileName() << " (" << formats.count() << " formats)\n";
        return Exit::Success;
    }
    err << "usage: zorvik-cli envelopes info F.zke | dump F.zke | convert IN.zke OUT.zke | standard OUT.zke\n";
    return Exit::Usage;
}

const CliRegistration regEnvelope{CliCommand{
    QStringLiteral("print-envelope"),
    QStringLiteral("--output OUT.pdf (--address TEXT | --file F.zka --contact N) [--formats F.zke] [--format NAME] ..."),
    &printEnvelope, true}};
const CliRegistration regMailing{CliCommand{
    QStringLiteral("print-mailing"),
    QStringLiteral("--output OUT.pdf --file F.zka [--contact N]... [--list NAME] [--mode first|list|all] ..."),
    &printMailing, true}};
const CliRegistration regSheet{CliCommand{QStringLiteral("print-sheet"),
                                          QStringLiteral("--output OUT.pdf --file F.zka --contact N [--settings F.ini]"),
                                          &printSheet, true}};
const CliRegistration regSelection{CliCommand{
    QStringLiteral("print-selection"),
    QStringLiteral("--output OUT.pdf --file F.zka [--contact N]... [--phones ...] [--addresses ...] [--wrap]"),
    &printSelection, true}};
const CliRegistration regEnvelopes{CliCommand{
    QStringLiteral("envelopes"), QStringLiteral("info F.zke | dump F.zke | convert IN OUT | standard OUT"),
    &envelopes}};

} // namespace
