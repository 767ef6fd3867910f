#pragma once

#include "data/DateNumber.h"

#include <QByteArray>
#include <QList>
#include <QString>

class CAbonne;
class CAdresse;
class CTelephone;

// What the 2.1 and 3.0 card writers take from a contact in the same way; each writes it in its
// own syntax.
namespace VcardCommon {

// "FN": the names in the order of the export's name format, the empty ones left out.
QString formattedName(const CAbonne& contact, int nameFormat);
// The contact's first birth date; 0 when it has none or the first has no date.
DateNumber birthday(const CAbonne& contact);
// Whether the contact's first e-mail address asks for HTML mail.
bool wantsHtml(const CAbonne& contact);
// A key the card may carry: a public PGP key block, never one holding a private key.
bool isPgpPublicKey(const QString& text);
// The photo converted to the export's format, with that format's TYPE; empty when it cannot be.
QByteArray photoBytes(const CAbonne& contact, int photoFormat, const char** type);

// The items each choice of the export takes: e-mail addresses (the first preferred when all go
// out), web addresses, postal addresses and phones ("first found", "first of each type", "all").
QList<const CAdresse*> emails(const CAbonne& contact, int choice);
QList<const CAdresse*> urls(const CAbonne& contact, int choice);
QList<const CAdresse*> postalAddresses(const CAbonne& contact, int choice);
QList<const CTelephone*> phones(const CAbonne& contact, int choice);
// The ICQ number, kept as a command phone whose annotation names ICQ; null when there is none.
const CTelephone* icqPhone(const CAbonne& contact);

} // namespace VcardCommon
