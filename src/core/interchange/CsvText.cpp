#include "interchange/CsvText.h"

namespace CsvText {

QString quoted(const QString& field)
{
    const bool needsQuotes = field.contains(u',') || field.contains(u'"') || field.contains(u'\r')
        || field.contains(u'\n');
    if (!needsQuotes)
        return field;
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
    QStringList fields;
    QString field;
    bool inQuotes = false;
    bool recordHasContent = false;
    const auto endRecord = [&] {
        if (recordHasContent) {
            fields.append(field);
            records.append(fields);
        }
        fields.clear();
        field.clear();
        recordHasContent = false;
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (inQuotes) {
            if (c != u'"') {
                field += c;
            } else if (i + 1 < text.size() && text[i + 1] == u'"') {
                field += u'"';
                ++i;
            } else {
                inQuotes = false;
            }
            continue;
        }
        if (c == u'"') {
            inQuotes = true;
            recordHasContent = true;
        } else if (c == u',') {
            fields.append(field);
            field.clear();
            recordHasContent = true;
        } else if (c == u'\r' || c == u'\n') {
            if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
            endRecord();
        } else {
            field += c;
            recordHasContent = true;
        }
    }
    endRecord();
    return records;
}

QByteArray encode(const QString& text)
{
    return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
}

} // namespace CsvText
