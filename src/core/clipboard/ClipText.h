#pragma once

#include "data/CAdresse.h"

#include <QByteArray>
#include <QString>
#include <optional>

// The text other programs put on the clipboard or drop on the window: what it is, and how it
// becomes a contact or an address.
namespace ClipText {

enum class Kind { Other, Vcard, Url, NamedAddress, BareAddress };

// A vCard (the "addbook:" form included), a URL longer than its scheme, "Name <a@b.c>", or a
// bare "a@b.c", tested in that order.
Kind classify(QStringView text);

// Letters, digits, '-' and '.' stay; CR is dropped; every other byte becomes %XX (upper case).
QByteArray urlEncode(QByteArrayView bytes);
// %XX (either case) becomes the byte, with a CR put before a decoded LF; anything else, '+'
// included, is copied.
QByteArray urlDecode(QByteArrayView bytes);
// RFC 1522 "Q" words of mail headers: "=?charset?Q?...?=" with =XX escapes. The character set
// and the encoding letter are skipped unchecked; '_' is copied as it is.
QByteArray decodeEncodedWords(QByteArrayView bytes);

// What follows the first "From: " of a mail message; nothing when there is no such line.
std::optional<QString> mailMessageSender(const QString& message);

struct PersonName
{
    QString family;
    QString given;
    bool operator==(const PersonName&) const = default;
};

// "First Family <address>" (encoded words already decoded): nothing when the address holds a
// space. The address is what the angle brackets enclose.
std::optional<PersonName> splitNamedAddress(const QString& text, QString* address = nullptr);
// "given.family@..." or "given_family@...": '_' becomes a space and each name starts upper case.
PersonName splitBareAddress(const QString& address);

// The business card a pasted or dropped text gives: the card itself (URL-decoded, after the
// "addbook:" prefix), or a version 2.1 card built from a named or bare mail address. Nothing
// for any other text.
std::optional<QByteArray> cardFromText(const QString& text);

// The address a text pasted on the addresses tab gives: a "mailto:" URL or a bare mail address
// becomes an e-mail address, any other URL a web address. Nothing for any other text.
std::optional<CAdresse> addressFromText(const QString& text);

} // namespace ClipText
