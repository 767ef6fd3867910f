#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

class CAbonne;
class Vcard30Writer;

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

// A digest of everything the card of this contact carries; two contacts with the same card have
// the same fingerprint.
QByteArray fingerprint(const CAbonne& contact, const Vcard30Writer& writer);

// The card's content replaces what a card carries of the local contact. What a card cannot carry
// (keys, alarms, dossier, voice, photo, lists, the other dates, a phone's zone or an address's
// envelope format when the phone or address is still there) stays as it was.
void applyCard(CAbonne& local, const CAbonne& card, const QString& civility);

// A first sync found the same person on both sides: empty fields of the local contact take the
// card's values and the card's phones, addresses and birthday missing here are added; nothing
// local is overwritten. True when the contact changed.
bool mergeCard(CAbonne& local, const CAbonne& card, const QString& civility);

} // namespace CardMapping
