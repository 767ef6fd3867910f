#pragma once

#include "interchange/TextFormat.h"
#include "interchange/TextImporter.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

class CAbonne;
class ContactDocument;

// Reads comma-separated values (RFC 4180), one new contact per record, the columns taken in
// the order of the chosen fields. A first record naming the columns (as the export writes it)
// is skipped. UTF-8 (with or without its byte-order mark) or code page 1252.
class CsvImporter
{
public:
    CsvImporter(TextFormat format, TextImporter::Options options);

    // The records of the file's bytes, the header left out.
    QList<QStringList> records(QByteArrayView bytes) const;
    // Whether every non-empty cell of the record names a field type (a number may follow).
    static bool isHeader(const QStringList& record);
    // The contact of one record; list names are resolved (and lists created) in the document.
    CAbonne contactFrom(const QStringList& fields, ContactDocument& document) const;

    // As the delimited text import: 1141 without a name field, 1140 when the file cannot be
    // read, 1025 when the document filled up.
    TextImporter::Result importBytes(QByteArrayView bytes, ContactDocument& document) const;
    TextImporter::Result importFile(const QString& path, ContactDocument& document) const;

    // The file's bytes, or nothing when it cannot be read or is larger than the text import takes.
    static std::optional<QByteArray> readFile(const QString& path);

private:
    TextFormat m_format;
    TextImporter::Options m_options;
};
