#pragma once

#include "app/DateText.h"
#include "interchange/TextFormat.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>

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

    // How the cells of a record read: delimited text keeps them as written; a spreadsheet keeps a
    // line break inside a cell as LF, leaves address cells empty, and spaces the list names.
    struct CellRules
    {
        QString listSeparator; // between the list names of one cell; empty: the cell names one list
        bool spreadsheet = false;
    };

    // The contact of one record already cut into cells, taken in the order of the entries (the
    // shorter of the two decides); list names are resolved (and lists created) in the document.
    static CAbonne contactFromCells(const QStringList& cells, const QList<TextFieldEntry>& entries,
                                    const CellRules& rules, const Options& options,
                                    ContactDocument& document);

    // The records of the text: cut at every character of the record separator, empty ones dropped.
    QStringList records(const QString& text) const;
    // The contact of one record; list names are resolved (and lists created) in the document.
    CAbonne contactFrom(const QString& record, ContactDocument& document) const;

    // One contact per record, merged into the document together, as far as its limit allows.
    static Result addContacts(qsizetype count, const std::function<CAbonne(qsizetype)>& contactAt,
                              ContactDocument& document);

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
