#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

class ContactDocument;

// The LDIF export (RFC 2849), in two forms:
// - for mail programs' address books: one person entry per e-mail address of each chosen
//   contact, with the attributes those programs read (cn, mail, givenname, sn, o, ou, title and
//   the xmozilla ones), then one group entry per list that has some of them as members;
// - for directory servers: one inetOrgPerson entry per chosen contact under a base entry, with
//   every e-mail address, phone and postal address in the standard attributes, and the lists as
//   groupOfNames, so that a stock server with the core, cosine and inetorgperson schemas takes
//   every entry.
// Both are UTF-8 (LDIF knows no other character set) and 7-bit on disk: a value that is not a
// safe string (a character above ASCII, a leading space, colon or '<', a trailing space, a line
// break) is written in base64 after "::". Distinguished names escape their special characters
// (RFC 4514) and are made unique within the file.
class LdifWriter
{
public:
    enum class Form { MailClients, Directory };

    struct Options
    {
        Form form = Form::MailClients;
        // Directory form: the entry under which the contacts and lists go. When its first part
        // is "ou=..." the file creates it (an organizationalUnit); its parent must exist on the
        // server.
        QString baseDn = QStringLiteral("ou=Contacts,dc=example,dc=org");
        bool createBase = true;
    };

    static QByteArray write(const ContactDocument& document, const QList<int>& contactIndices, const Options& options);
    // The mail-client form. The code page of older versions is gone: utf8 is kept for callers
    // and changes nothing.
    static QByteArray write(const ContactDocument& document, const QList<int>& contactIndices, bool utf8);

    // Writes the file, replacing an existing one; 0, or the text number 1090 on failure.
    static int save(const QString& path, const ContactDocument& document, const QList<int>& contactIndices,
                    const Options& options);
    static int save(const QString& path, const ContactDocument& document, const QList<int>& contactIndices, bool utf8);

    // A name without extension gets ".ldif".
    static QString withExtension(const QString& path);

    // "name: value", or "name:: base64" when the value is not a safe string; folded at 76
    // octets, each line ending with CR LF.
    static QByteArray attribute(QByteArrayView name, const QString& value);
    // One attribute value escaped for a distinguished name (RFC 4514).
    static QString escapeDnValue(const QString& value);
};
