#pragma once

#include "interchange/CountryLookup.h"
#include "interchange/VcardExportOptions.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

class CAbonne;

// Writes contacts as vCard 3.0 (RFC 2426): UTF-8 throughout, values escaped, long lines folded,
// each card with its UID. The fields chosen and their order follow the 2.1 export (the same
// options mean the same thing), so that a contact reads back through VcardReader as it does from
// a 2.1 file; what 3.0 adds is only its own encoding.
//
// The same writer makes vCard 4.0 (RFC 6350) on demand: VERSION:4.0, phones as tel: URIs
// (TEL;VALUE=uri), types in lower case, PREF=1, each ADR with its LABEL (the lines as they print),
// photos and sounds as data: URIs, the UID as a urn:uuid.
class Vcard30Writer
{
public:
    enum class Version { V30, V40 };

    Vcard30Writer(const VcardExportOptions& options, CountryLookup countries, Version version = Version::V30);

    // Everything a card can carry of a contact, as address books exchange it: all phones and
    // addresses, birthday, notes, profession and company, without photo, voice or keys (which stay
    // with the contact file).
    static VcardExportOptions fullOptions();

    // One card. An empty uid gets a new one; photoFailed tells whether a requested photo could
    // not be included. extraLines (each a complete, unfolded property line without its CR LF)
    // are written before END, for properties another program put on the card.
    QByteArray card(const CAbonne& contact, const QString& uid = {}, bool* photoFailed = nullptr,
                    const QList<QByteArray>& extraLines = {}) const;

    // Many cards in one file, one after the other, each with a new UID; or with the given UIDs
    // (same count as the contacts, an empty one gets a new UID).
    QByteArray cards(const QList<CAbonne>& contacts, const QStringList& uids = {}) const;

    // A phone number as a tel: URI: visual separators kept as '-', other characters escaped.
    static QByteArray telUri(const QString& number);

    // A new globally unique identifier in the form address books use ("urn:uuid:" is not added).
    static QString newUid();

    // Escapes a text value: backslash, comma, semicolon and line breaks.
    static QByteArray escape(const QString& text);
    // Folds one logical line at 75 octets, never inside a UTF-8 sequence; the result ends in CR LF.
    static QByteArray fold(QByteArrayView line);

private:
    VcardExportOptions m_options;
    CountryLookup m_countries;
    Version m_version = Version::V30;
};
