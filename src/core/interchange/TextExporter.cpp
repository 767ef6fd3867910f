/*
 * Builds delimited text from contacts: each chosen field is looked up and flattened to one line
 * where it may hold breaks, quoted if it contains a separator, and joined into a record. The
 * records of all chosen contacts are gathered as one string before the encoding is picked, and the
 * resulting bytes are then saved in one go. The field order and both separators come from the
 * format, so an import with the same format finds the same columns.
 */
#include "interchange/TextExporter.h"

#include "data/ContactDocument.h"
#include "data/SafeSave.h"
#include "interchange/RtfPlainText.h"
#include "text/Cp1252.h"

#include <QFileInfo>

namespace {

// Counts from 1 and only the items that pass the test: among a postal, a web and a postal address,
// postal number 2 is the third item. Too few matches, or a number below 1, give null.
template <typename Item, typename Accept>
const Item* nth(const QList<Item>& items, int number, Accept accept)
{
    int seen = 0;
    for (const Item& item : items) {
        if (accept(item) && ++seen == number)
            return &item;
    }
    return nullptr;
}

} // namespace

TextExporter::TextExporter(TextFormat format, Options options)
    : m_format(std::move(format))
    , m_options(std::move(options))
{
}

QString TextExporter::breaksReplaced(QString text) const
{
    // CR and LF are replaced separately, so a CR LF leaves two characters: a pilcrow and a space,
    // or two spaces. TextImporter::restoreBreaks looks for exactly these pairs, so the two must
    // change together.
    text.replace(u'\r', m_options.symbolizeCr ? QChar(0xB6) : QChar(u' '));
    text.replace(u'\n', u' ');
    return text;
}

QString TextExporter::fieldValue(const ContactDocument& document, const CAbonne& c, const TextFieldEntry& entry) const
{
    const int n = entry.number;
    const auto postal = [](const CAdresse& a) { return a.isPostal(); };
    const auto email = [](const CAdresse& a) { return a.type == CAdresse::Email; };
    switch (entry.type) {
    case TextFormat::Name:
        return c.name;
    case TextFormat::FirstName:
        return c.firstName;
    case TextFormat::Annotation:
        return c.annotation;
    case TextFormat::Profession:
        return c.profession;
    case TextFormat::Company:
        return c.company;
    case TextFormat::Service:
        return c.service;
    case TextFormat::DefaultPhoto:
        return c.defaultPhoto;
    case TextFormat::Phone: {
        const CTelephone* phone = nth(c.phones, n, [](const CTelephone&) { return true; });
        return phone ? phone->number : QString();
    }
    case TextFormat::FirstLine: {
        const CAdresse* a = nth(c.addresses, n, postal);
        return a ? a->firstLine : QString();
    }
    case TextFormat::PostalAddress: {
        const CAdresse* a = nth(c.addresses, n, postal);
        return a ? breaksReplaced(a->text) : QString();
    }
    case TextFormat::Nickname: {
        const CAdresse* a = nth(c.addresses, n, email);
        return a ? a->firstLine : QString();
    }
    case TextFormat::Email: {
        const CAdresse* a = nth(c.addresses, n, email);
        return a ? a->text : QString();
    }
    case TextFormat::Url: {
        const CAdresse* a = nth(c.addresses, n, [](const CAdresse& x) { return x.type == CAdresse::Web; });
        return a ? a->text : QString();
    }
    case TextFormat::BirthDate:
    case TextFormat::FeastDate: {
        const quint16 type = entry.type == TextFormat::BirthDate ? CDateNaissance::Birth : CDateNaissance::Feast;
        const CDateNaissance* d = nth(c.dates, n, [type](const CDateNaissance& x) { return x.type == type; });
        // A missing item gives an empty value rather than no value, which keeps the later columns
        // in place.
        if (!d)
            return {};
        const QString text = m_options.dates.textFromDate(d->date);
        // A feast keeps the first five characters of the formatted date, so the result depends on
        // the layout textFromDate gives: 14/02/2001 would become 14/02.
        return type == CDateNaissance::Feast ? text.left(5) : text;
    }
    case TextFormat::Notes:
        return breaksReplaced(c.notes);
    case TextFormat::Dossier: {
        QString text = c.dossier;
        // Reduced to plain text before the breaks are replaced, because the conversion itself
        // produces CR LF.
        if (c.dossierIsRichText())
            text = m_options.dossierToText ? m_options.dossierToText(text) : RtfPlainText::convert(text);
        return breaksReplaced(text);
    }
    case TextFormat::Lists: {
        QStringList names;
        for (const CListe& list : document.lists) {
            if (c.isMemberOf(list.bit))
                names.append(list.name);
        }
        // Joined by the field separator itself, so record() quotes the cell as soon as it names
        // two lists.
        return names.join(m_format.fieldSeparator);
    }
    default:
        return {};
    }
}

QString TextExporter::record(const ContactDocument& document, const CAbonne& contact) const
{
    QString out;
    for (qsizetype i = 0; i < m_format.fields.size(); ++i) {
        if (i > 0)
            out += m_format.fieldSeparator;
        const QString value = fieldValue(document, contact, m_format.fields[i]);
        // The emptiness tests matter because every string contains the empty string: without them
        // an unset separator would quote every value.
        const bool quote = (!m_format.fieldSeparator.isEmpty() && value.contains(m_format.fieldSeparator))
            || (!m_format.recordSeparator.isEmpty() && value.contains(m_format.recordSeparator));
        if (quote)
            out += u'"' + value + u'"';
        else
            out += value;
    }
    out += m_format.recordSeparator;
    return out;
}

QByteArray TextExporter::write(const ContactDocument& document, const QList<int>& contactIndices) const
{
    QString text;
    for (const int index : contactIndices) {
        // Indices outside the document are passed over without an error.
        if (index >= 0 && index < document.contacts.size())
            text += record(document, document.contacts[index]);
    }
    // The choice covers the whole file: one character outside the code page moves all the records
    // to UTF-8.
    if (std::optional<QByteArray> bytes = Cp1252::encode(text))
        return *bytes;
    return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
}

int TextExporter::save(const QString& path, const ContactDocument& document, const QList<int>& contactIndices) const
{
    return SafeSave::save(path, write(document, contactIndices)) == SafeSave::Status::Ok ? 0 : 1139;
}

QString TextExporter::withExtension(const QString& path)
{
    // Any suffix counts as an extension: "list.v2" stays as it is, "list" becomes "list.txt".
    return QFileInfo(path).suffix().isEmpty() ? path + QLatin1String(".txt") : path;
}
