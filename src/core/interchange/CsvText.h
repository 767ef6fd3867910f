#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// Comma-separated values as RFC 4180 writes them, the form spreadsheets and address books
// exchange: fields joined by commas, records ended by CR LF, a field holding a comma, a double
// quote or a line break written between double quotes with its quotes doubled.
namespace CsvText {

// The field as it goes in a record.
QString quoted(const QString& field);
// The fields joined by commas, with CR LF after them.
QString record(const QStringList& fields);
// The records of the text. Line breaks inside quoted fields belong to the field; CR LF, LF and
// CR all end a record; empty lines are dropped. A quote that is not closed takes the rest of the
// text, and characters after a closing quote are kept with the field, as spreadsheets read them.
QList<QStringList> parse(QStringView text);
// UTF-8 with its byte-order mark, which spreadsheets need to show accents.
QByteArray encode(const QString& text);

} // namespace CsvText
