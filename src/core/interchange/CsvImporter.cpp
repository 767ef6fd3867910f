/*
 * Reads CSV bytes into new contacts of a document. Importing a file checks the format, loads the
 * bytes, decodes and parses them piece by piece, and passes the kept records to
 * TextImporter::addContacts, which gets each contact through a callback taking the record's index.
 * The records method is a separate route that decodes and parses everything at once.
 */
#include "interchange/CsvImporter.h"

#include "data/ContactDocument.h"
#include "data/Limits.h"
#include "interchange/CsvText.h"
#include "interchange/TextCoding.h"
#include "text/Cp1252.h"
#include "text/WholeFile.h"

#include <QStringDecoder>

#include <utility>

CsvImporter::CsvImporter(TextFormat format, TextImporter::Options options)
    : m_format(std::move(format))
    , m_options(std::move(options))
{
}

// A trailing positive number is cut off before the lookup, so a type name followed by " 2" matches
// the plain name. One unknown cell makes the whole record data, and a record with only empty cells
// is no header.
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
    // Only the records the document can still take are kept, plus one that tells it is full,
    // and the text is decoded a piece at a time: the import costs memory in proportion to what
    // it keeps, not to the file (a file of millions of rows used to be held whole, as text and
    // as records, for the 20000 contacts a document holds).
    const qsizetype keep = qMax<qsizetype>(0, Limits::MaxContacts - document.contacts.size()) + 1;
    // With a limit of 20000 and 19990 contacts present, keep is 11: ten that fit and one over. A
    // full document still keeps one.
    QList<QStringList> kept;
    bool first = true;
    CsvText::Parser parser([&](QStringList&& record) {
        // The exchange clears the flag whatever the test gives, so a later row that looks like
        // column names is kept as data.
        if (std::exchange(first, false) && isHeader(record))
            return true;
        kept.append(std::move(record));
        return kept.size() < keep;
    });
    QByteArrayView data = bytes;
    const bool byteOrderMark = data.startsWith("\xEF\xBB\xBF");
    if (byteOrderMark)
        data = data.sliced(3);
    // Settled over all the data before it is cut: a first piece in plain ASCII would say nothing
    // about the bytes after it.
    const bool utf8 = byteOrderMark || TextCoding::isValidUtf8(data);
    // Lives outside the loop because it carries a character cut at the end of one piece over to
    // the next. Code page 1252 has one byte per character and needs no such state.
    QStringDecoder decoder(QStringDecoder::Utf8);
    constexpr qsizetype kPiece = 1024 * 1024;
    for (qsizetype at = 0; at < data.size() && !parser.stopped(); at += kPiece) {
        const QByteArrayView piece = data.sliced(at, qMin(kPiece, data.size() - at));
        parser.feed(utf8 ? QString(decoder.decode(piece)) : Cp1252::decode(piece));
    }
    // Hands over a last record that no line break ended; after an early stop it does nothing.
    parser.finish();
    return TextImporter::addContacts(
        kept.size(), [&](qsizetype i) { return contactFrom(kept[i], document); }, document);
}

TextImporter::Result CsvImporter::importFile(const QString& path, ContactDocument& document) const
{
    TextImporter::Result result;
    // Tested before reading, so a format without a name field costs no file access; importBytes
    // tests again for callers that bring their own bytes.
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
