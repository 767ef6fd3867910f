#pragma once

#include "app/DateText.h"
#include "interchange/TextFormat.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

class CAbonne;
class ContactDocument;

// Reads delimited text, one new contact per record.
class TextImporter
{
public:
    // Larger files are refused before being read.
    static constexpr qint64 MaxFileSize = 256 * 1024 * 1024;

    struct Options
    {
        bool recreateLists = false; // "&Recréer listes": create the lists a record names
        DateText dates;
    };

    struct Result
    {
        int added = 0;
        // 1141 without a name field, 1140 when the file cannot be read, 1025 when the document
        // filled up before the last record; else 0.
        int messageId = 0;
    };

    TextImporter(TextFormat format, Options options);

    // The records of the text: cut at every character of the record separator, empty ones dropped.
    QStringList records(const QString& text) const;
    // The contact of one record; list names are resolved (and lists created) in the document.
    CAbonne contactFrom(const QString& record, ContactDocument& document) const;

    Result importText(const QString& text, ContactDocument& document) const;
    // Code page 1252, or UTF-8 when the bytes carry its byte-order mark or are valid UTF-8.
    Result importBytes(QByteArrayView bytes, ContactDocument& document) const;
    Result importFile(const QString& path, ContactDocument& document) const;

    // Pilcrows (and, in addresses, double spaces) back to line breaks.
    static QString restoreBreaks(QString text, bool address);

private:
    TextFormat m_format;
    Options m_options;
};
