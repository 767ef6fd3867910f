#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

// The header texts of an Internet message: encoded words for subjects and names, addresses,
// the attachment's file name, the date and the message identifier. The message bodies and
// their parts are left to the builders.
namespace MailHeaders {

// Plain ASCII text stays as it is; anything else becomes UTF-8 encoded words, folded so that no
// line grows too long; `used` is what the line already holds (the header's name and ": ").
// Line breaks in the text become spaces: a header never gains a line.
QByteArray encodeText(const QString& text, qsizetype used = 1);
// "name <address>", the name quoted or encoded as it needs; the bare address without a name.
// The address must have passed normalizeAddress.
QByteArray mailbox(const QString& name, const QByteArray& address, qsizetype used = 1);
// The same for a mail program's compose window, where no encoding applies.
QString mailboxText(const QString& name, const QString& address);
// The address as it may go into an envelope and a header: ASCII, no space, no control
// character, no bracket, quote or separator, one local part and a domain (an international
// domain name goes to its ASCII form); empty when the text is not such an address.
QByteArray normalizeAddress(const QString& address);
// The value of Content-Disposition for an attached file: the name quoted when it is ASCII, and
// in the extended parameter form of RFC 2231 when it is not.
QByteArray attachmentDisposition(const QString& fileName);
// The value of Content-Type for an attached file, with its name for the older mail readers.
QByteArray attachmentContentType(const QString& path);
QByteArray date(const QDateTime& when);
// "<unique@domain>", the domain taken from the sender's address.
QByteArray messageId(const QByteArray& senderAddress);
// Text with CR LF line ends, as Internet messages carry it.
QByteArray crlfText(const QString& text);

} // namespace MailHeaders
