/*
 * Writes and reads comma-separated records. Reading is a state machine over single characters: it
 * fills m_field, moves finished fields to m_fields and gives complete records to the sink. Its
 * state is kept in members between calls to feed, which lets a piece end in the middle of a field,
 * and finish has to follow the last piece.
 */
#include "interchange/CsvText.h"

namespace CsvText {

QString quoted(const QString& field)
{
    const bool needsQuotes = field.contains(u',') || field.contains(u'"') || field.contains(u'\r')
        || field.contains(u'\n');
    if (!needsQuotes)
        return field;
    // The inner quotes are doubled before the outer ones are added: a"b becomes "a""b".
    QString out = field;
    out.replace(QLatin1String("\""), QLatin1String("\"\""));
    return u'"' + out + u'"';
}

QString record(const QStringList& fields)
{
    // A lone empty field is written quoted: an empty line is no record to a reader.
    if (fields.size() == 1 && fields.first().isEmpty())
        return QStringLiteral("\"\"\r\n");
    QString out;
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (i > 0)
            out += u',';
        out += quoted(fields[i]);
    }
    out += QLatin1String("\r\n");
    return out;
}

QList<QStringList> parse(QStringView text)
{
    QList<QStringList> records;
    Parser parser([&records](QStringList&& record) {
        records.append(std::move(record));
        return true;
    });
    parser.feed(text);
    parser.finish();
    return records;
}

// The content flag tells an empty line, which is dropped, from a line holding only "", which is a
// record with one empty field. The members are assigned afresh because their contents may have
// been moved out.
void Parser::endRecord()
{
    if (m_recordHasContent) {
        m_fields.append(std::move(m_field));
        if (!m_sink(std::move(m_fields)))
            m_stopped = true;
    }
    m_fields = QStringList();
    m_field = QString();
    m_recordHasContent = false;
}

void Parser::feed(QStringView text)
{
    for (qsizetype i = 0; i < text.size() && !m_stopped; ++i) {
        const QChar c = text[i];
        if (m_crPending) {
            // The CR has already ended the record, so an LF completing the pair is swallowed;
            // another character is read normally below.
            m_crPending = false;
            if (c == u'\n')
                continue;
        }
        if (m_quotePending) {
            m_quotePending = false;
            // In "a""b" the quote after a is held, and the next one turns the pair into a literal
            // quote with the field still open.
            if (c == u'"') {
                m_field += u'"';
                continue;
            }
            m_inQuotes = false; // the quote closed the field; c is read outside quotes
        }
        if (m_inQuotes) {
            if (c == u'"')
                m_quotePending = true;
            else
                m_field += c;
            continue;
        }
        if (c == u'"') {
            m_inQuotes = true;
            m_recordHasContent = true;
        } else if (c == u',') {
            m_fields.append(std::move(m_field));
            m_field = QString();
            m_recordHasContent = true;
        } else if (c == u'\r' || c == u'\n') {
            m_crPending = c == u'\r';
            endRecord();
        } else {
            m_field += c;
            m_recordHasContent = true;
        }
    }
}

void Parser::finish()
{
    if (m_stopped)
        return;
    // A quote still held here was a closing one and adds nothing to the field.
    m_quotePending = false;
    m_inQuotes = false;
    m_crPending = false;
    endRecord();
    m_stopped = true;
}

QByteArray encode(const QString& text)
{
    return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
}

} // namespace CsvText
