#pragma once

#include "interchange/TextExporter.h"
#include "interchange/TextFormat.h"

#include <QByteArray>
#include <QList>
#include <QString>

class CAbonne;
class ContactDocument;

// Writes contacts as comma-separated values (RFC 4180) in UTF-8, for spreadsheets and other
// address books: a first record naming the columns, then one record per contact. The fields
// are those of the delimited text export; the separators of the format are not used.
class CsvExporter
{
public:
    CsvExporter(const TextFormat& format, TextExporter::Options options);

    // The column names: the chosen fields as the text dialog shows them.
    QString header() const;
    QString record(const ContactDocument& document, const CAbonne& contact) const;
    // The whole file: byte-order mark, header, records.
    QByteArray write(const ContactDocument& document, const QList<int>& contactIndices) const;
    // 0, or the text number 1139 when the file cannot be written.
    int save(const QString& path, const ContactDocument& document, const QList<int>& contactIndices) const;
    // Writes bytes prepared elsewhere (a write shown with its progress); 0 or 1139.
    static int saveBytes(const QString& path, const QByteArray& bytes);

    // A name without extension gets ".csv".
    static QString withExtension(const QString& path);

private:
    TextFormat m_format;
    TextExporter m_values;
};
