/*
 * Builds a CSV file in memory from a list of contact indices and saves it. The constructor adapts
 * the format once; the header and each record then walk the same field list, which keeps values
 * under their column names. CsvText does the quoting and the final encoding, SafeSave the writing.
 */
#include "interchange/CsvExporter.h"

#include "data/ContactDocument.h"
#include "data/SafeSave.h"
#include "interchange/CsvText.h"

#include <QFileInfo>

namespace {

// The values of a contact's lists are joined by the field separator; a comma keeps them in one
// cell (the cell is quoted) and splits them again on import.
TextFormat csvFormat(TextFormat format)
{
    format.fieldSeparator = QStringLiteral(",");
    format.recordSeparator = QStringLiteral("\r\n");
    return format;
}

} // namespace

// m_values is built from m_format, already adapted, so m_format has to stay declared before it in
// the class.
CsvExporter::CsvExporter(const TextFormat& format, TextExporter::Options options)
    : m_format(csvFormat(format))
    , m_values(m_format, std::move(options))
{
}

QString CsvExporter::header() const
{
    QStringList names;
    for (const TextFieldEntry& entry : m_format.fields)
        names.append(TextFormat::entryText(entry, true));
    return CsvText::record(names);
}

QString CsvExporter::record(const ContactDocument& document, const CAbonne& contact) const
{
    QStringList values;
    values.reserve(m_format.fields.size());
    for (const TextFieldEntry& entry : m_format.fields)
        values.append(m_values.fieldValue(document, contact, entry));
    return CsvText::record(values);
}

QByteArray CsvExporter::write(const ContactDocument& document, const QList<int>& contactIndices) const
{
    QString text = header();
    for (const int index : contactIndices) {
        // Indices outside the document are skipped, so the file can hold fewer records than there
        // are indices.
        if (index >= 0 && index < document.contacts.size())
            text += record(document, document.contacts[index]);
    }
    return CsvText::encode(text);
}

int CsvExporter::save(const QString& path, const ContactDocument& document, const QList<int>& contactIndices) const
{
    return saveBytes(path, write(document, contactIndices));
}

int CsvExporter::saveBytes(const QString& path, const QByteArray& bytes)
{
    return SafeSave::save(path, bytes) == SafeSave::Status::Ok ? 0 : 1139;
}

QString CsvExporter::withExtension(const QString& path)
{
    // "contacts" becomes "contacts.csv", while "list.2" stays as it is because "2" counts as a
    // suffix.
    return QFileInfo(path).suffix().isEmpty() ? path + QLatin1String(".csv") : path;
}
