// info, dump and convert: the contact file from the command line.

#include "Command.h"

#include "data/FileVersion.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtEndian>

namespace {

using Cli::Exit;

// A version without a case here is printed as its bare number, so the output still tells what was
// read.
QString versionName(int version)
{
    switch (version) {
    case FileVersion::Current:
        return QStringLiteral("528 (2.10)");
    case FileVersion::V29:
        return QStringLiteral("521 (2.9)");
    case FileVersion::V24:
        return QStringLiteral("516 (2.4)");
    case FileVersion::V21:
        return QStringLiteral("513 (2.1)");
    case FileVersion::V20:
        return QStringLiteral("512 (2.0)");
    default:
        return QString::number(version);
    }
}

// The value is padded to 16 digits, so 5 gives 0x0000000000000005. It is passed as text because
// many JSON readers hold numbers as doubles, which are exact only up to 2^53, and a mask of 64
// bits could lose some of them.
QString hex64(quint64 value)
{
    return QStringLiteral("0x%1").arg(value, 16, 16, QLatin1Char('0'));
}

// What the photo is, never its bytes.
QJsonObject describePhoto(const CImage& photo)
{
    const QByteArray& dib = photo.dib();
    QJsonObject o{{QStringLiteral("size"), dib.size()},
                  {QStringLiteral("transparent"), photo.isTransparent()}};
    // Only the low 31 bits are shown; the top bit is masked off.
    if (photo.isTransparent())
        o.insert(QStringLiteral("transparency"), hex64(photo.transparency() & 0x7FFFFFFFu));
    // The length test must come first: it makes sure the size field and the header fields below
    // can be read. A DIB with a header shorter than the 40 bytes of BITMAPINFOHEADER stores its
    // fields differently, so it is reported as "inconnu".
    if (dib.size() >= 40 && qFromLittleEndian<quint32>(dib.constData()) >= 40) {
        o.insert(QStringLiteral("format"), QStringLiteral("DIB"));
        o.insert(QStringLiteral("width"), qFromLittleEndian<qint32>(dib.constData() + 4));
        // The height is read as signed because a DIB stored from the top row down has a negative
        // one.
        o.insert(QStringLiteral("height"), qFromLittleEndian<qint32>(dib.constData() + 8));
        o.insert(QStringLiteral("bitCount"), qFromLittleEndian<quint16>(dib.constData() + 14));
        // QJsonValue has no unsigned constructor; widening to 64 bits keeps values above 2^31
        // positive.
        o.insert(QStringLiteral("compression"),
                 static_cast<qint64>(qFromLittleEndian<quint32>(dib.constData() + 16)));
    } else {
        o.insert(QStringLiteral("format"), QStringLiteral("inconnu"));
    }
    return o;
}

// What the voice is: its size and, for a WAV image, the sound format of its "fmt " chunk.
QJsonObject describeVoice(const QByteArray& voice)
{
    QJsonObject o{{QStringLiteral("size"), voice.size()}};
    // A WAV image opens with 12 bytes: "RIFF", a 4-byte length and "WAVE". The length is not
    // checked here.
    if (voice.size() < 12 || !voice.startsWith("RIFF") || voice.mid(8, 4) != "WAVE") {
        o.insert(QStringLiteral("format"), QStringLiteral("inconnu"));
        return o;
    }
    o.insert(QStringLiteral("format"), QStringLiteral("WAVE"));
    qsizetype at = 12;
    // Walks the chunks, each a 4-byte name, a 4-byte length and then the data. The condition
    // guarantees that the 8 header bytes can be read.
    while (at + 8 <= voice.size()) {
        const quint32 size = qFromLittleEndian<quint32>(voice.constData() + at + 4);
        // Both the declared length and the bytes really present must cover the 16 bytes of the
        // basic format, or the reads below would run past the end.
        if (voice.mid(at, 4) == "fmt " && size >= 16 && at + 8 + 16 <= voice.size()) {
            const char* fmt = voice.constData() + at + 8;
            o.insert(QStringLiteral("encoding"), qFromLittleEndian<quint16>(fmt));
            o.insert(QStringLiteral("channels"), qFromLittleEndian<quint16>(fmt + 2));
            o.insert(QStringLiteral("sampleRate"), static_cast<qint64>(qFromLittleEndian<quint32>(fmt + 4)));
            o.insert(QStringLiteral("bitsPerSample"), qFromLittleEndian<quint16>(fmt + 14));
            break;
        }
        // A chunk that claims more bytes than remain ends the walk, and the object keeps what it
        // has so far. This also bounds the size before it is added to at. The subtraction cannot
        // go below zero, thanks to the loop condition.
        if (size > static_cast<quint64>(voice.size() - at - 8))
            break;
        // RIFF pads a chunk of odd length with one byte. A chunk at 12 with 5 data bytes puts the
        // next one at 12 + 8 + 5 + 1 = 26. Without the padding the walk would lose step with the
        // chunk names.
        at += 8 + static_cast<qsizetype>(size) + (size & 1);
    }
    return o;
}

// The ID is written in every case, the name only when the ID is not 0 and the table knows it. A
// missing "name" therefore tells an unknown country from a known one.
QJsonObject countryRef(qint32 id, const CountryTable& countries)
{
    QJsonObject o{{QStringLiteral("id"), id}};
    if (id != 0 && countries.FindCountry(id) >= 0)
        o.insert(QStringLiteral("name"), countries.GetCountryName(id));
    return o;
}

// Builds the one description that both output forms of dump are made from, so a field added here
// appears in the JSON and in the text alike. Countries and lists are resolved to names, with the
// stored ID or mask kept beside them.
QJsonObject describeContact(const CAbonne& c, const ContactDocument& doc, const CountryTable& countries)
{
    QJsonArray memberOf;
    for (const CListe& list : doc.lists) {
        if (ContactDocument::isMember(c, list))
            memberOf.append(list.name);
    }
    QJsonArray phones;
    for (const CTelephone& t : c.phones) {
        phones.append(QJsonObject{{QStringLiteral("type"), t.type},
                                  {QStringLiteral("number"), t.number},
                                  {QStringLiteral("country"), countryRef(t.countryId, countries)},
                                  {QStringLiteral("zone"), t.zone},
                                  {QStringLiteral("annotation"), t.annotation},
                                  {QStringLiteral("numberingRule"), t.numberingRule},
                                  {QStringLiteral("printFlag"), t.printFlag}});
    }
    QJsonArray addresses;
    for (const CAdresse& a : c.addresses) {
        addresses.append(QJsonObject{{QStringLiteral("type"), a.type},
                                     {QStringLiteral("firstLine"), a.firstLine},
                                     {QStringLiteral("text"), a.text},
                                     {QStringLiteral("country"), countryRef(a.countryId, countries)},
                                     {QStringLiteral("annotation"), a.annotation},
                                     {QStringLiteral("countryAtEnd"), a.countryAtEnd},
                                     {QStringLiteral("printFlag"), a.printFlag},
                                     {QStringLiteral("envelopeFormat"), a.envelopeFormat},
                                     {QStringLiteral("htmlFlag"), a.htmlFlag}});
    }
    // A number that is no valid calendar day is printed as it is stored, so the dump does not hide
    // it.
    auto dateText = [](DateNumber n) {
        const QDate d = Dates::toQDate(n);
        return d.isValid() ? d.toString(Qt::ISODate) : QString::number(n);
    };
    QJsonArray dates;
    for (const CDateNaissance& d : c.dates) {
        dates.append(QJsonObject{{QStringLiteral("type"), d.type},
                                 {QStringLiteral("date"), dateText(d.date)},
                                 {QStringLiteral("warnFlag"), d.warnFlag},
                                 {QStringLiteral("daysBefore"), d.daysBefore},
                                 {QStringLiteral("daysAfter"), d.daysAfter},
                                 {QStringLiteral("annotation"), d.annotation}});
    }
    QJsonArray alarms;
    for (const CAlarme& a : c.alarms)
        alarms.append(
            QJsonObject{{QStringLiteral("date"), dateText(a.date)}, {QStringLiteral("reason"), a.reason}});
    QJsonArray keys;
    for (const CSecurite& k : c.keys)
        keys.append(QJsonObject{{QStringLiteral("title"), k.title}, {QStringLiteral("secret"), k.secret}});

    // QJsonObject keeps its keys sorted, so the order written here does not set the order of the
    // output.
    QJsonObject o{{QStringLiteral("civility"), c.civility},
                  {QStringLiteral("name"), c.name},
                  {QStringLiteral("firstName"), c.firstName},
                  {QStringLiteral("annotation"), c.annotation},
                  {QStringLiteral("profession"), c.profession},
                  {QStringLiteral("company"), c.company},
                  {QStringLiteral("service"), c.service},
                  {QStringLiteral("printFlag"), c.printFlag},
                  {QStringLiteral("defaultPhoto"), c.defaultPhoto},
                  {QStringLiteral("notes"), c.notes},
                  {QStringLiteral("dossier"), c.dossier},
                  {QStringLiteral("listsMask"), hex64(c.listsMask)},
                  {QStringLiteral("lists"), memberOf},
                  {QStringLiteral("phones"), phones},
                  {QStringLiteral("addresses"), addresses},
                  {QStringLiteral("dates"), dates},
                  {QStringLiteral("alarms"), alarms},
                  {QStringLiteral("keys"), keys}};
    // An absent photo or voice is stored as null and not left out, so the key is present for every
    // contact; the text form shows it as "aucun".
    o.insert(QStringLiteral("photo"), c.photo.isEmpty() ? QJsonValue() : QJsonValue(describePhoto(c.photo)));
    o.insert(QStringLiteral("voice"), c.voice.isEmpty() ? QJsonValue() : QJsonValue(describeVoice(c.voice)));
    return o;
}

// The indented text form of the same description; texts are quoted so that line breaks and
// blanks stay visible.
void printText(QTextStream& out, const QJsonValue& value, const QString& indent);

// The backslash is escaped too, so a real line break, printed as \n, cannot be confused with a
// backslash followed by an n. Other control characters become two hex digits: character 1 gives
// \x01.
QString quoted(const QString& text)
{
    QString result = QStringLiteral("\"");
    for (QChar c : text) {
        switch (c.unicode()) {
        case u'"':
            result += QLatin1StringView("\\\"");
            break;
        case u'\\':
            result += QLatin1StringView("\\\\");
            break;
        case u'\r':
            result += QLatin1StringView("\\r");
            break;
        case u'\n':
            result += QLatin1StringView("\\n");
            break;
        case u'\t':
            result += QLatin1StringView("\\t");
            break;
        default:
            if (c.unicode() < 0x20)
                result += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
            else
                result += c;
        }
    }
    return result + u'"';
}

// Formats a single value for printText(), which handles objects and filled arrays itself.
QString scalar(const QJsonValue& value)
{
    switch (value.type()) {
    case QJsonValue::String:
        return quoted(value.toString());
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("oui") : QStringLiteral("non");
    case QJsonValue::Double:
        // toInteger() gives 0 for a number with a fraction, so a fractional field added to the
        // description would need a form of its own here.
        return QString::number(value.toInteger());
    case QJsonValue::Null:
        return QStringLiteral("aucun");
    default:
        return {};
    }
}

// Calls itself for nested values, adding two blanks per level. A contact's first phone appears as
// "phones:", then "[0]" one step in, then its fields one step further.
void printText(QTextStream& out, const QJsonValue& value, const QString& indent)
{
    if (value.isObject()) {
        const QJsonObject o = value.toObject();
        for (auto it = o.begin(); it != o.end(); ++it) {
            // Empty arrays are kept out of this branch so that they print as "[]" on the key's own
            // line, instead of a heading with nothing below it.
            if (it->isObject() || (it->isArray() && !it->toArray().isEmpty())) {
                out << indent << it.key() << ":\n";
                printText(out, *it, indent + QStringLiteral("  "));
            } else if (it->isArray()) {
                out << indent << it.key() << ": []\n";
            } else {
                out << indent << it.key() << ": " << scalar(*it) << '\n';
            }
        }
    } else if (value.isArray()) {
        const QJsonArray a = value.toArray();
        // Elements are printed with their index from 0. For the contacts array this is the number
        // that the --contact option takes.
        for (qsizetype i = 0; i < a.size(); ++i) {
            if (a[i].isObject()) {
                out << indent << '[' << i << "]\n";
                printText(out, a[i], indent + QStringLiteral("  "));
            } else {
                // Simple elements, such as the list names of a contact, stay on the line of their
                // index.
                out << indent << '[' << i << "] " << scalar(a[i]) << '\n';
            }
        }
    }
}

// Prints a summary of one file: the version it was stored in, its lists with their bits, and the
// contact count.
class InfoCommand final : public Cli::Command
{
public:
    InfoCommand()
        : Command(QStringLiteral("info"),
                  QStringLiteral("version, listes et nombre d'abonnés / version, lists and contact count"))
    {
        addPositional({QStringLiteral("FILE.zka"), QStringLiteral("the contact file, of any version")});
        addDataFileOptions();
    }

protected:
    Exit execute(const Cli::Arguments& args, QTextStream& out, QTextStream& err) const override
    {
        const QString path = args.positional(0);
        Cli::Countries countries(args.countryFiles());
        ContactDocument document;
        int version = 0;
        // loadContacts() also reports the version found in the file through the last argument,
        // which is what versionName() prints below.
        if (!Cli::loadContacts(path, document, countries, err, &version))
            return Exit::Failure;
        out << "fichier: " << path << '\n'
            << "version: " << versionName(version) << '\n'
            << "listes: " << document.lists.size() << '\n';
        // List names are quoted so that blanks at either end can be seen.
        for (const CListe& list : document.lists)
            out << "  " << quoted(list.name) << ' ' << hex64(list.bit) << '\n';
        out << "abonnés: " << document.contacts.size() << '\n';
        return Exit::Success;
    }
};

// Builds the whole file as one JSON tree first and then prints it in either form. The tree holds
// every contact at once, so memory use grows with the file.
class DumpCommand final : public Cli::Command
{
public:
    DumpCommand()
        : Command(QStringLiteral("dump"),
                  QStringLiteral("chaque champ de chaque abonné et liste / every field of "
                                 "every contact and list"))
    {
        addPositional({QStringLiteral("FILE.zka"), QStringLiteral("the contact file, of any version")});
        addFlag(QStringLiteral("json"), QStringLiteral("print JSON instead of the indented text form"));
        addDataFileOptions();
        addNote(QStringLiteral("Contacts are numbered from 0 in file order: the numbers --contact takes."));
    }

protected:
    Exit execute(const Cli::Arguments& args, QTextStream& out, QTextStream& err) const override
    {
        const QString path = args.positional(0);
        Cli::Countries countries(args.countryFiles());
        ContactDocument document;
        int version = 0;
        // Nothing has been written to out at this point, so a failed load leaves no partial dump
        // for a script to read.
        if (!Cli::loadContacts(path, document, countries, err, &version))
            return Exit::Failure;

        QJsonArray lists;
        for (const CListe& list : document.lists)
            lists.append(
                QJsonObject{{QStringLiteral("name"), list.name}, {QStringLiteral("bit"), hex64(list.bit)}});
        QJsonArray contacts;
        // The country table is asked for inside the loop, so a file without contacts does not
        // request it at all.
        for (const CAbonne& contact : document.contacts)
            contacts.append(describeContact(contact, document, countries.tableOrWarn(err)));
        // The version is the plain number here, while info prints it with its release name.
        const QJsonObject root{{QStringLiteral("file"), path},
                               {QStringLiteral("version"), version},
                               {QStringLiteral("lists"), lists},
                               {QStringLiteral("contacts"), contacts}};
        // toJson() returns UTF-8 bytes; they are decoded because out is a text stream and applies
        // its own encoding.
        if (args.isSet(QStringLiteral("json")))
            out << QString::fromUtf8(QJsonDocument(root).toJson(QJsonDocument::Indented));
        else
            printText(out, root, QString());
        return Exit::Success;
    }
};

// Loads a file and saves the same document under another name. There is no conversion step of its
// own: it rests on loadContacts() reading older versions and saveContacts() writing the current
// one.
class ConvertCommand final : public Cli::Command
{
public:
    ConvertCommand()
        : Command(QStringLiteral("convert"),
                  QStringLiteral("toute version en entrée, la version actuelle en sortie / "
                                 "any version in, the current version out"))
    {
        addPositional({QStringLiteral("IN.zka"), QStringLiteral("the contact file to read, of any version")});
        addPositional(
            {QStringLiteral("OUT.zka"), QStringLiteral("the file to write (through a temporary file)")});
        addDataFileOptions();
    }

protected:
    Exit execute(const Cli::Arguments& args, QTextStream& out, QTextStream& err) const override
    {
        const QString in = args.positional(0);
        const QString target = args.positional(1);
        Cli::Countries countries(args.countryFiles());
        ContactDocument document;
        int version = 0;
        if (!Cli::loadContacts(in, document, countries, err, &version))
            return Exit::Failure;
        // The summary line comes after a successful save, so its presence means that OUT was
        // written.
        if (const Exit saved = Cli::saveContacts(target, document, err); saved != Exit::Success)
            return saved;
        // The first version is the one found in IN, the second the one written. A file that is
        // already current shows the same version twice.
        out << in << " (" << versionName(version) << ") -> " << target << " ("
            << versionName(FileVersion::Current) << "): " << document.contacts.size() << " abonnés\n";
        return Exit::Success;
    }
};

// A command class added to this group needs a line like these to be registered at program start.
const Cli::Registration<InfoCommand> infoRegistration;
const Cli::Registration<DumpCommand> dumpRegistration;
const Cli::Registration<ConvertCommand> convertRegistration;

} // namespace
