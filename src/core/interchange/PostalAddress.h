#pragma once

#include <QString>
#include <QStringList>

class CAdresse;
struct CountryLookup;

// The seven parts of a structured postal address, as vCard's ADR and address-book CSV files
// carry them.
struct AdrParts
{
    QString poBox;
    QString extended;
    QString street; // several lines joined by LF
    QString locality;
    QString region;
    QString postalCode;
    QString country;

    // In ADR order: post-office box, extended address, street, locality, region, code, country.
    QStringList list() const { return {poBox, extended, street, locality, region, postalCode, country}; }
    bool isEmpty() const { return list().join(QString()).isEmpty(); }
    bool operator==(const AdrParts&) const = default;
};

// How addresses kept as lines of text meet structured addresses: the line that holds the postal
// code and the town is found and read in the way the country writes it ("75001 PARIS" in France,
// "Springfield, IL 62704" in the United States, the postcode on a line of its own in the United
// Kingdom), and structured parts are put back into lines in that country's postal order.
// The vCard writers and readers, the CardDAV sync and the address-book CSV files all go through
// these functions, so that an address reads the same everywhere.
namespace PostalAddress {

enum class Layout {
    CodeFirst, // "75001 PARIS", "D-10115 Berlin", "1012 AB Amsterdam"
    CodeLast,  // "Springfield, IL 62704", "SYDNEY NSW 2000": town, region, code on one line
    CodeBelow, // the town, then the postcode on a line of its own
};

struct Style
{
    Layout layout = Layout::CodeFirst;
    bool commaAfterTown = false; // "Springfield, IL 62704"
    QString codePattern;         // the postal code as a regular expression (no anchors)
};

// The style of the country with this ID (the table's IDs are ISO 3166 numbers) or this name
// (French or English, case and accents ignored; the name wins when both are known). Countries
// the program does not know get the code-first layout, the most common one.
Style styleFor(qint32 countryId, const QString& countryName);
// Whether the style was found for a known country rather than given by default.
bool knowsCountry(qint32 countryId, const QString& countryName);

// The parts of an address kept as lines of text (CR LF, CR or LF). The country is the given
// name; when it is empty and the last line names a known country, that line is taken as it.
AdrParts fromLines(const QString& text, const QString& countryName, qint32 countryId = 0);
// The parts of a postal address of a contact, its country named through the lookup.
AdrParts fromAddress(const CAdresse& address, const CountryLookup& countries);

// The lines of structured parts in the postal order of their country, CR LF between lines,
// without the country (which the address keeps by its ID, or the caller adds).
QString toLines(const AdrParts& parts, qint32 countryId = 0);

// A structured address entering a contact: its lines in postal order become the address text;
// a country found in the lookup gives the country ID, another one is kept as the last line.
void setFromParts(CAdresse& address, const AdrParts& parts, const CountryLookup& countries);

// Whether a text could be a postal code of some country: short, with a digit, and no word.
bool looksLikePostalCode(const QString& text);

} // namespace PostalAddress
