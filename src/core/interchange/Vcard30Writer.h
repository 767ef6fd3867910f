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
class Vcard30Writer
{
public:
    Vcard30Writer(const VcardExportOptions& options, CountryLookup countries);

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

    // A new globally unique identifier in the form address books use ("urn:uuid:" is not added).
    static QString newUid();

    // Escapes a text value: backslash, comma, semicolon and line breaks.
    static QByteArray escape(const QString& text);
    // Folds one logical line at 75 octets, never inside a UTF-8 sequence; the result ends in CR LF.
    static QByteArray fold(QByteArrayView line);

private:
    VcardExportOptions m_options;
    CountryLookup m_countries;
};
