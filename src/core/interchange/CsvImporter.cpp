#include "interchange/CsvImporter.h"

#include "data/ContactDocument.h"
#include "interchange/CsvText.h"
#include "interchange/TextCoding.h"
#include "text/WholeFile.h"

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
    return TextImporter::contactFromCells(
        fields, m_format.fields, TextImporter::CellRules{QStringLiteral(","), true}, m_options, document);
}

TextImporter::Result CsvImporter::importBytes(QByteArrayView bytes, ContactDocument& document) const
{
    if (!m_format.hasNameField()) {
        TextImporter::Result result;
        result.messageId = 1141;
        return result;
    }
    const QList<QStringList> all = records(bytes);
    return TextImporter::addContacts(
        all.size(), [&](qsizetype i) { return contactFrom(all[i], document); }, document);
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
    WholeFile::Result file = WholeFile::read(path, TextImporter::MaxFileSize);
    if (!file.ok())
        return std::nullopt;
    return std::move(file.bytes);
}
