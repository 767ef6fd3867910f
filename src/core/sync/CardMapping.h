#pragma once

#include "interchange/CountryLookup.h"

#include <QByteArray>
#include <QList>
#include <QString>

class CAbonne;
class DuplicateFinder;
class Vcard30Writer;
struct VcardImportContext;

// How a contact and a server's card meet during a sync: the fingerprint that recognises a contact
// between two syncs, the raw properties of a card (for what the program's reader does not keep),
// and the two ways a card's content enters a contact that exists already.
namespace CardMapping {

struct Property
{
    QByteArray name;   // upper case, without group or parameters
    QByteArray line;   // the whole unfolded line
    QByteArray value;  // after the first colon outside quotes, still escaped
};

// The unfolded property lines of the first card in the bytes (BEGIN, VERSION and END left out).
QList<Property> properties(QByteArrayView card);

// The card's UID, unescaped; empty when it has none.
QString uid(const QList<Property>& properties);
// The honorific prefix of N (the contact's civility), unescaped.
QString civility(const QList<Property>& properties);
// The lines of the properties the sync does not write itself (a phone's nickname, photo,
// categories, instant messaging...), to be kept on the card when the contact is sent again.
QList<QByteArray> foreignLines(const QList<Property>& properties);

// A digest of everything the card of this contact carries, its photo included; two contacts with
// the same card have the same fingerprint. The writer leaves the photo out.
QByteArray fingerprint(const CAbonne& contact, const Vcard30Writer& writer);

// The writer whose cards the sync sends: the writer's everything, with the photo.
Vcard30Writer cardWriter(const CountryLookup& countries);

// The card to send for a contact whose card on the server is `original`. A property the contact
// still says as the original says it keeps the original's line, byte for byte (its parameters,
// the address components and phone types the program does not model); a property that changed,
// or a phone or address added here, takes the writer's line; one deleted here goes; a property
// the program does not write stays. `changed` tells whether the card differs from the original,
// which then need not be sent. Without an original: the writer's card.
QByteArray patchedCard(QByteArrayView original, const CAbonne& contact, const QString& uid, const Vcard30Writer& writer,
                       const VcardImportContext& context, bool* changed = nullptr);

// The card's content replaces what a card carries of the local contact; a card without a photo
// leaves the contact's photo. What a card cannot carry (keys, alarms, dossier, voice, lists, the other dates, a phone's zone or an address's
// envelope format when the phone or address is still there) stays as it was.
void applyCard(CAbonne& local, const CAbonne& card, const QString& civility);

// A first sync found the same person on both sides: empty fields of the local contact take the
// card's values and the card's phones, addresses and birthday missing here are added; nothing
// local is overwritten. True when the contact changed.
// With a duplicate finder, a phone is the same under its comparison (international form, or the
// same last digits for a number without its country) and an e-mail whatever its case.
bool mergeCard(CAbonne& local, const CAbonne& card, const QString& civility, const DuplicateFinder* same = nullptr);

} // namespace CardMapping
