#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

// What the placeholders of a mail template stand for: one address, or the comma-separated
// lists of several.
struct MailValues
{
    QString email;     // %e
    QString name;      // %n
    QString firstName; // %p
    QString full;      // %w: "first name name <address>"

    // The values of one contact and one of its e-mail addresses.
    static MailValues of(const QString& firstName, const QString& name, const QString& email);
    // The same values as they go into a mailto: link (see MailTemplate::encodeForLink).
    MailValues forLink() const;
};

// Expansion of the mail and web command templates. Placeholders are lower case; a percent
// sign before any other character is kept with it, and a final lone percent sign is dropped.
namespace MailTemplate {

// "%e", "%n", "%p", "%w" and "%%".
QString expand(QStringView text, const MailValues& values);

// A template that expands into a mailto: link, whose values must then be encoded for it.
bool isMailtoLink(QStringView text);
// A value as it goes into a mailto: link: the characters that would end the address, split it
// in two, start or separate a header field ("?", "&", "=", "#", ","), read as an escape ("%")
// or break a line are percent-encoded, so that an address such as "a@b?bcc=x@y" taken from an
// imported card stays one address. Spaces, brackets and letters stay as they are: the desktop
// encodes them when it opens the link.
QString encodeForLink(const QString& value);
// The web template: "%w" is the web address, "%%" one percent sign.
QString expandWeb(QStringView text, const QString& url);

// The several-address template cut by the delimiter %" into a head, a repeated segment and a
// tail; other percent pairs stay as they are for the expansion that follows.
struct Segments
{
    QString head;
    QString repeated;
    QString tail;
};
Segments splitSegments(QStringView text);

// A program's command template cut into arguments before anything is expanded, so that
// nothing a contact holds can become another argument: white space separates arguments outside
// double quotes, a double quote starts or ends a quoted stretch and is dropped, and a percent
// sign keeps the character after it (a quote in %" is the segment delimiter, not a quote).
QStringList splitArguments(QStringView text);

} // namespace MailTemplate
