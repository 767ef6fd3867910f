#include "interchange/CsvImporter.h"

#include "data/ContactDocument.h"
#include "data/Limits.h"
#include "interchange/CsvText.h"
#include "interchange/TextCoding.h"

#include <QFile>

namespace {

// Spreadsheets keep line breaks inside a cell as LF; the program's texts hold CR LF. Pilcrows
// (the delimited text export's form) are turned back as well.
QString restoredBreaks(QString text, bool address)
{
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(u'\r', u'\n');
    text.replace(QLatin1String("\n"), QLatin1String("\r\n"));
    return TextImporter::restoreBreaks(text, address);
}

} // namespace

CsvImporter::CsvImporter(TextFormat format, TextImporter::Options options)
    : m_format(std::move(format))
    , m_options(std::move(options))
{
}

bool CsvImporter::isHeader(const QStringList& record)
{
    const QStringList names = TextFormat::typeNames(true);
    bool any = false;
    for (const QString& cell : record) {
        if (cell.isEmpty())
            continue;
        QString name = cell;
        const qsizetype space = name.lastIndexOf(u' ');
        if (space > 0) {
            bool number = false;
            const int value = QStringView(name).mid(space + 1).toInt(&number);
            if (number && value > 0)
                name.truncate(space);
        }
        if (!names.contains(name))
            return false;
        any = true;
    }
    return any;
}

QList<QStringList> CsvImporter::records(QByteArrayView bytes) const
{
    QList<QStringList> all = CsvText::parse(TextCoding::decodeGuess(bytes));
    if (!all.isEmpty() && isHeader(all.first()))
        all.removeFirst();
    return all;
}

CAbonne CsvImporter::contactFrom(const QStringList& fields, ContactDocument& document) const
{
    CAbonne c;
    QStringList firstLines;
    QStringList nicknames;
    QStringList listNames;
    const qsizetype count = std::min(fields.size(), m_format.fields.size());
    for (qsizetype i = 0; i < count; ++i) {
        const QString& field = fields[i];
        switch (m_format.fields[i].type) {
        case TextFormat::Name:
            c.name = field;
            break;
        case TextFormat::FirstName:
            c.firstName = field;
            break;
        case TextFormat::Annotation:
            c.annotation = field;
            break;
        case TextFormat::Profession:
            c.profession = field;
            break;
        case TextFormat::Company:
            c.company = field;
            break;
        case TextFormat::Service:
            c.service = field;
            break;
        case TextFormat::DefaultPhoto:
            c.defaultPhoto = field;
            break;
        case TextFormat::Phone:
            if (!field.isEmpty() && c.phones.size() < Limits::MaxPhones) {
                CTelephone phone;
                phone.number = field;
                c.phones.append(phone);
            }
            break;
        case TextFormat::FirstLine:
            firstLines.append(field);
            break;
        case TextFormat::PostalAddress:
            // An empty cell in an address column of a spreadsheet is no address.
            if (!field.isEmpty() && c.addresses.size() < Limits::MaxAddresses) {
                CAdresse address;
                address.type = CAdresse::Postal;
                address.text = restoredBreaks(field, true);
                c.addresses.append(address);
            }
            break;
        case TextFormat::Nickname:
            nicknames.append(field);
            break;
        case TextFormat::Email:
        case TextFormat::Url:
            if (!field.isEmpty() && c.addresses.size() < Limits::MaxAddresses) {
                CAdresse address;
                address.type = m_format.fields[i].type == TextFormat::Email ? CAdresse::Email : CAdresse::Web;
                address.text = field;
                c.addresses.append(address);
            }
            break;
        case TextFormat::BirthDate:
        case TextFormat::FeastDate: {
            const DateNumber date = m_options.dates.dateFromText(field, true);
            if (date != 0) {
                CDateNaissance d;
                d.type = m_format.fields[i].type == TextFormat::BirthDate ? CDateNaissance::Birth : CDateNaissance::Feast;
                d.date = date;
                c.dates.append(d);
            }
            break;
        }
        case TextFormat::Notes:
            c.notes = restoredBreaks(field, false);
            break;
        case TextFormat::Dossier:
            c.dossier = restoredBreaks(field, false);
            break;
        case TextFormat::Lists:
            listNames += field.split(u',');
            break;
        default:
            break;
        }
    }

    if (c.name.isEmpty())
        c.name = QStringLiteral("##########");
    qsizetype nextFirstLine = 0;
    qsizetype nextNickname = 0;
    for (CAdresse& address : c.addresses) {
        if (address.type == CAdresse::Postal && nextFirstLine < firstLines.size())
            address.firstLine = firstLines[nextFirstLine++];
        else if (address.type == CAdresse::Email && nextNickname < nicknames.size())
            address.firstLine = nicknames[nextNickname++];
    }

    for (const QString& piece : std::as_const(listNames)) {
        const QString listName = piece.trimmed();
        if (listName.isEmpty())
            continue;
        int index = document.findList(listName);
        if (index < 0 && m_options.recreateLists && document.lists.size() < Limits::MaxLists) {
            CListe list;
            list.name = listName;
            list.bit = document.newListBit();
            if (list.bit != 0)
                index = document.insertList(list);
        }
        if (index >= 0)
            c.listsMask |= document.lists[index].bit;
    }
    return c;
}

TextImporter::Result CsvImporter::importBytes(QByteArrayView bytes, ContactDocument& document) const
{
    TextImporter::Result result;
    if (!m_format.hasNameField()) {
        result.messageId = 1141;
        return result;
    }
    QList<CAbonne> added;
    for (const QStringList& record : records(bytes)) {
        if (document.contacts.size() + added.size() >= Limits::MaxContacts) {
            result.messageId = 1025;
            break;
        }
        added.append(contactFrom(record, document));
        ++result.added;
    }
    document.insertContacts(std::move(added));
    if (result.added > 0)
        document.modified = true;
    return result;
}

TextImporter::Result CsvImporter::importFile(const QString& path, ContactDocument& document) const
{
    TextImporter::Result result;
    if (!m_format.hasNameField()) {
        result.messageId = 1141;
        return result;
    }
    const std::optional<QByteArray> bytes = readFile(path);
    if (!bytes) {
        result.messageId = 1140;
        return result;
    }
    return importBytes(*bytes, document);
}

std::optional<QByteArray> CsvImporter::readFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > TextImporter::MaxFileSize)
        return std::nullopt;
    QByteArray bytes = file.isSequential() ? file.read(TextImporter::MaxFileSize + 1) : file.readAll();
    if (bytes.size() > TextImporter::MaxFileSize || file.error() != QFileDevice::NoError)
        return std::nullopt;
    return bytes;
}
