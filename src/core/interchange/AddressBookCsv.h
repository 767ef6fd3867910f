#pragma once

#include "interchange/CountryLookup.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class CAbonne;
class ContactDocument;

// The two CSV layouts address books and web mail exchange, read and written with their own
// column names so that other programs map every column:
// - Outlook: "First Name", "Last Name", "E-mail Address", "Business Phone", "Home Street",
//   "Home City", "Home Postal Code", "Home Country/Region"...;
// - Google: "Given Name", "Family Name", "E-mail 1 - Value", "Phone 1 - Type",
//   "Address 1 - Street", "Address 1 - City"... (its newer names, "First Name" beside
//   "E-mail 1 - Value", are read as well).
// UTF-8 with its byte-order mark, RFC 4180 quoting, line breaks kept inside quoted cells.
// Postal addresses go through the same mapping as vCard's ADR (PostalAddress).
namespace AddressBookCsv {

enum class Layout { Outlook, Google };

QByteArray write(Layout layout, const ContactDocument& document, const QList<int>& contactIndices,
                 const CountryLookup& countries);
// 0, or the text number 1139 when the file cannot be written.
int save(const QString& path, Layout layout, const ContactDocument& document, const QList<int>& contactIndices,
         const CountryLookup& countries);

// The layout a header row names; nothing when it is neither.
std::optional<Layout> recognise(const QStringList& header);

struct ReadContext
{
    CountryLookup countries;
    QString defaultEnvelopeFormat; // given to new postal addresses ("DefaultEnveloppeAdr")
    quint64 listBit = 0;           // added to every contact (the list chosen in the window)
    bool createLists = true;       // lists named in the categories that do not exist yet
};

struct ReadResult
{
    std::optional<Layout> layout; // nothing: the header is not one of the two layouts
    QList<CAbonne> contacts;      // records without any name, company or e-mail are left out
};
// The contacts of the file's bytes (UTF-8 with or without its mark, or code page 1252); lists
// named in the file are created in the document when the context says so.
ReadResult read(QByteArrayView bytes, ContactDocument& document, const ReadContext& context);

} // namespace AddressBookCsv
