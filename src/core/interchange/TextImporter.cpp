/*
 * Turns delimited text into new contacts. The bytes are decoded, the text is cut into records and
 * each record into cells, and the cells are matched by position with the format's fields to fill a
 * contact. Contacts are collected first and inserted into the document together, but the lists
 * they name may be created in the document while the records are still being read. The
 * cell-to-contact step and the final insertion are static, so a source that already has cells can
 * use them without the text parsing.
 */
#include "interchange/TextImporter.h"

#include "data/ContactDocument.h"
#include "data/Limits.h"
#include "interchange/TextCoding.h"
#include "text/WholeFile.h"

TextImporter::TextImporter(TextFormat format, Options options)
    : m_format(std::move(format))
    , m_options(std::move(options))
{
}

QString TextImporter::restoreBreaks(QString text, bool address)
{
    const QString pilcrow(QChar(0xB6));
    // The pilcrow with its space goes first: the other order would leave that space at the start
    // of the next line.
    text.replace(pilcrow + u' ', QLatin1String("\r\n"));
    text.replace(pilcrow, QLatin1String("\r\n"));
    // Only addresses read two spaces as a break; in notes they stay two spaces.
    if (address)
        text.replace(QLatin1String("  "), QLatin1String("\r\n"));
    return text;
}

QStringList TextImporter::records(const QString& text) const
{
    QStringList out;
    const QString& separators = m_format.recordSeparator;
    if (separators.isEmpty()) {
        if (!text.isEmpty())
            out.append(text);
        return out;
    }
    qsizetype start = 0;
    for (qsizetype i = 0; i <= text.size(); ++i) {
        // Each separator character cuts on its own: in "A\r\nB" the LF closes an empty piece,
        // which is dropped. The extra pass at the end of the text closes a last record that has no
        // separator after it.
        if (i == text.size() || separators.contains(text[i])) {
            if (i > start)
                out.append(text.mid(start, i - start));
            start = i + 1;
        }
    }
    return out;
}

CAbonne TextImporter::contactFromCells(const QStringList& cells, const QList<TextFieldEntry>& entries,
                                       const CellRules& rules, const Options& options,
                                       ContactDocument& document)
{
    const auto breaks = [&rules](QString text, bool address) {
        if (rules.spreadsheet) {
            // All breaks become LF before they become CR LF; expanding LF directly would turn an
            // existing CR LF into CR CR LF.
            text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
            text.replace(u'\r', u'\n');
            text.replace(QLatin1String("\n"), QLatin1String("\r\n"));
        }
        return restoreBreaks(text, address);
    };

    CAbonne c;
    QStringList firstLines;
    QStringList nicknames;
    QStringList listNames;
    const qsizetype count = std::min(cells.size(), entries.size());
    for (qsizetype i = 0; i < count; ++i) {
        const QString& field = cells[i];
        const int type = entries[i].type;
        switch (type) {
        case TextFormat::Name:
            c.name = field;
            break;
        case TextFormat::FirstName:
            c.firstName = field;
            break;
        case TextFormat::Annotation:
            c.annotation = field;
            break;
        case TextFormat::Profession:
            c.profession = field;
            break;
        case TextFormat::Company:
            c.company = field;
            break;
        case TextFormat::Service:
            c.service = field;
            break;
        case TextFormat::DefaultPhoto:
            c.defaultPhoto = field;
            break;
        case TextFormat::Phone:
            if (!field.isEmpty() && c.phones.size() < Limits::MaxPhones) {
                CTelephone phone;
                phone.number = field;
                c.phones.append(phone);
            }
            break;
        case TextFormat::FirstLine:
            firstLines.append(field);
            break;
        // In delimited text an empty address is still added, so that the first lines, which are
        // paired by position further down, stay with their own addresses.
        case TextFormat::PostalAddress:
            // An empty cell in an address column of a spreadsheet is no address.
            if ((!rules.spreadsheet || !field.isEmpty()) && c.addresses.size() < Limits::MaxAddresses) {
                CAdresse address;
                address.type = CAdresse::Postal;
                address.text = breaks(field, true);
                c.addresses.append(address);
            }
            break;
        case TextFormat::Nickname:
            nicknames.append(field);
            break;
        case TextFormat::Email:
        case TextFormat::Url:
            if (!field.isEmpty() && c.addresses.size() < Limits::MaxAddresses) {
                CAdresse address;
                address.type = type == TextFormat::Email ? CAdresse::Email : CAdresse::Web;
                address.text = field;
                c.addresses.append(address);
            }
            break;
        case TextFormat::BirthDate:
        case TextFormat::FeastDate: {
            const DateNumber date = options.dates.dateFromText(field, true);
            // Zero means the cell held no readable date, and the contact then gets none.
            if (date != 0) {
                CDateNaissance d;
                d.type = type == TextFormat::BirthDate ? CDateNaissance::Birth : CDateNaissance::Feast;
                d.date = date;
                c.dates.append(d);
            }
            break;
        }
        case TextFormat::Notes:
            c.notes = breaks(field, false);
            break;
        case TextFormat::Dossier:
            c.dossier = breaks(field, false);
            break;
        case TextFormat::Lists:
            listNames +=
                rules.listSeparator.isEmpty() ? QStringList{field} : field.split(rules.listSeparator);
            break;
        default:
            break;
        }
    }

    if (c.name.isEmpty())
        c.name = QStringLiteral("##########");
    // First lines and nicknames were only collected above because their column may come before the
    // address it belongs to. They are now handed out in order: the second first line goes to the
    // second postal address, and those left over are dropped.
    qsizetype nextFirstLine = 0;
    qsizetype nextNickname = 0;
    for (CAdresse& address : c.addresses) {
        if (address.type == CAdresse::Postal && nextFirstLine < firstLines.size())
            address.firstLine = firstLines[nextFirstLine++];
        else if (address.type == CAdresse::Email && nextNickname < nicknames.size())
            address.firstLine = nicknames[nextNickname++];
    }

    for (const QString& piece : std::as_const(listNames)) {
        const QString listName = rules.spreadsheet ? piece.trimmed() : piece;
        // A list always has a name: an empty piece names none.
        if (listName.isEmpty())
            continue;
        // The lookup comes before any creation, so a name repeated in later records finds the list
        // made for the first one.
        int index = document.findList(listName);
        if (index < 0 && options.recreateLists && document.lists.size() < Limits::MaxLists) {
            CListe list;
            list.name = listName;
            list.bit = document.newListBit();
            // A zero bit means no membership bit was left: the list is not created and the contact
            // simply does not join it.
            if (list.bit != 0)
                index = document.insertList(list);
        }
        // The bit is read from the document, which serves both a list found there and one just
        // inserted.
        if (index >= 0)
            c.listsMask |= document.lists[index].bit;
    }
    return c;
}

// Cuts a record into cells by walking a view over it, one cell for each field of the format. Text
// beyond the last field is ignored, and a record that ends early leaves the remaining fields
// unset.
CAbonne TextImporter::contactFrom(const QString& record, ContactDocument& document) const
{
    const QString& separator = m_format.fieldSeparator;
    QStringList cells;
    QStringView rest(record);
    // The record ends at its last separator: the entries beyond it get no cell.
    for (qsizetype i = 0; i < m_format.fields.size(); ++i) {
        qsizetype at;
        // Without a separator the whole record is the first cell.
        if (separator.isEmpty()) {
            at = -1;
        } else if (rest.size() > 2 && rest.startsWith(u'"')) {
            // The search starts at the closing quote, so separators inside the quotes do not cut:
            // in "Paris, 2e",75 the quote is at 10 and the cut at 11. With no closing quote it
            // starts at the beginning.
            const qsizetype quote = rest.indexOf(u'"', 1);
            at = rest.indexOf(separator, quote < 0 ? 0 : quote);
        } else {
            at = rest.indexOf(separator);
        }
        QString field;
        bool last = false;
        if (at < 0) {
            field = rest.toString();
            last = true;
        } else {
            field = rest.left(at).toString();
            rest = rest.mid(at + separator.size());
            last = rest.isEmpty();
        }
        if (field.size() > 2 && field.startsWith(u'"'))
            field = field.mid(1, field.size() - 2);
        cells.append(field);
        if (last)
            break;
    }
    // The field separator also parts the list names, because the exporter joins them with it
    // inside one quoted cell.
    return contactFromCells(cells, m_format.fields, CellRules{separator, false}, m_options, document);
}

// Asks for the contacts one at a time and stops at the document's limit. The limit is tested
// before contactAt is called, so a record that is refused creates no lists either.
TextImporter::Result TextImporter::addContacts(qsizetype count,
                                               const std::function<CAbonne(qsizetype)>& contactAt,
                                               ContactDocument& document)
{
    Result result;
    // Merged into the sorted array together rather than moving it for every record.
    QList<CAbonne> added;
    for (qsizetype i = 0; i < count; ++i) {
        // The file keeps its limit: the records beyond it are not added.
        if (document.contacts.size() + added.size() >= Limits::MaxContacts) {
            result.messageId = 1025;
            break;
        }
        added.append(contactAt(i));
        ++result.added;
    }
    document.insertContacts(std::move(added));
    if (result.added > 0)
        document.modified = true;
    return result;
}

TextImporter::Result TextImporter::importText(const QString& text, ContactDocument& document) const
{
    // Checked before any record is read, so a refused import leaves the document as it was, lists
    // included.
    if (!m_format.hasNameField()) {
        Result result;
        result.messageId = 1141;
        return result;
    }
    const QStringList all = records(text);
    return addContacts(
        all.size(), [&](qsizetype i) { return contactFrom(all[i], document); }, document);
}

TextImporter::Result TextImporter::importBytes(QByteArrayView bytes, ContactDocument& document) const
{
    return importText(TextCoding::decodeGuess(bytes), document);
}

TextImporter::Result TextImporter::importFile(const QString& path, ContactDocument& document) const
{
    Result result;
    // Tested here as well as in importText, so that a format without a name is reported before the
    // file is opened, even if the file could not be read.
    if (!m_format.hasNameField()) {
        result.messageId = 1141;
        return result;
    }
    const WholeFile::Result file = WholeFile::read(path, MaxFileSize);
    if (!file.ok()) {
        result.messageId = 1140;
        return result;
    }
    return importBytes(file.bytes, document);
}
