#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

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

// The same, piece by piece: a record is handed over as soon as it ends, so that a reader keeps
// only the records it wants and can stop when it has them all. Pieces may split a record, a
// quoted field, a doubled quote or a CR LF anywhere.
class Parser
{
public:
    // Receives each record; returning false stops the parse (feed and finish then do nothing).
    using Sink = std::function<bool(QStringList&& record)>;
    explicit Parser(Sink sink) : m_sink(std::move(sink)) {}

    void feed(QStringView piece);
    // The end of the text: the last record, if it has not ended yet.
    void finish();
    bool stopped() const { return m_stopped; }

private:
    void endRecord();

    Sink m_sink;
    QStringList m_fields;
    QString m_field;
    bool m_inQuotes = false;
    bool m_quotePending = false; // a quote inside quotes: doubled or closing, the next character says
    bool m_crPending = false;    // a CR that an LF may follow
    bool m_recordHasContent = false;
    bool m_stopped = false;
};
// UTF-8 with its byte-order mark, which spreadsheets need to show accents.
QByteArray encode(const QString& text);

} // namespace CsvText
