/*
 * Builds the LDIF text of chosen contacts and their lists in memory, in a mail-client or a
 * directory layout, and saves it as one file. Both builders walk the contacts first, giving each
 * entry a distinguished name through DnNames and noting it under the lists the contact belongs to.
 * The group entries are made from those notes, so the contact loop has to run before the list
 * loop. Attributes pass through LdifWriter::attribute, which picks plain text or base64 and folds
 * the line. The taken names and the member lists last for one call.
 */
#include "interchange/LdifWriter.h"

#include "data/ContactDocument.h"
#include "data/SafeSave.h"
#include "interchange/Base64Text.h"
#include "interchange/PostalAddress.h"

#include <QFileInfo>
#include <QHash>
#include <QSet>

namespace {

// RFC 2849: SAFE-INIT-CHAR then SAFE-CHARs, all ASCII, no NUL, CR or LF. A trailing space is
// also sent in base64, since readers may trim it.
bool isSafeString(QByteArrayView bytes)
{
    if (bytes.isEmpty())
        return true;
    const auto first = quint8(bytes[0]);
    if (first == ' ' || first == ':' || first == '<')
        return false;
    if (bytes.endsWith(' '))
        return false;
    // The bytes are read as unsigned: where char is signed, a UTF-8 byte such as 0xC3 would be
    // negative and slip past the test against 0x80.
    for (const char ch : bytes) {
        const auto c = quint8(ch);
        if (c == 0 || c == '\r' || c == '\n' || c >= 0x80)
            return false;
    }
    return true;
}

// Lines longer than 76 octets continue on lines starting with one space.
QByteArray folded(const QByteArray& line)
{
    // The first line holds 76 octets and each later one a space plus up to 75, so 200 octets are
    // cut into 76, 75 and 49. Cutting between bytes splits no character, since attribute() has
    // already put values above ASCII into base64.
    constexpr qsizetype Width = 76;
    if (line.size() <= Width)
        return line + "\r\n";
    QByteArray out;
    out.reserve(line.size() + line.size() / (Width - 1) * 3 + 2);
    out += line.left(Width);
    for (qsizetype at = Width; at < line.size(); at += Width - 1) {
        out += "\r\n ";
        out += line.mid(at, Width - 1);
    }
    out += "\r\n";
    return out;
}

// A contact without a last name yields its first name followed by a space; directoryForm trims
// that before it builds a DN.
QString commonName(const CAbonne& c)
{
    return c.firstName.isEmpty() ? c.name : c.firstName + u' ' + c.name;
}

// Distinguished names already given in this file; a repeated one gets " 2", " 3"... in its
// first value.
class DnNames
{
public:
    // The first value, made unique for the rest of the name.
    QString unique(const QString& value, const QString& rest)
    {
        // Numbered candidates are tested too: with "Ann Lee" and "Ann Lee 2" both taken, the next
        // "Ann Lee" becomes "Ann Lee 3". The result is recorded at once, so a call uses up a name
        // and must be made once per entry.
        QString candidate = value;
        for (int n = 2; m_taken.contains(key(candidate, rest)); ++n)
            candidate = value + QStringLiteral(" %1").arg(n);
        m_taken.insert(key(candidate, rest));
        return candidate;
    }

private:
    // Names compare without case, as directory servers compare cn and mail.
    static QString key(const QString& value, const QString& rest) { return (value + u'\x1f' + rest).toLower(); }
    // Keys join value and rest with a control character, so that text moved from one to the other
    // does not give the same key.
    QSet<QString> m_taken;
};

// A postal address in the PostalAddress syntax: lines joined by '$', '$' and '\' escaped.
QString postalAddressValue(const QString& lines)
{
    QStringList out;
    for (QString line : QString(lines).replace(QLatin1String("\r\n"), QLatin1String("\n")).split(u'\n')) {
        line = line.trimmed();
        if (line.isEmpty())
            continue;
        // Backslashes are escaped before '$', as the other order would escape the backslash of
        // "\24" again. "Suite $5", a blank line and "Paris" give "Suite \245$Paris".
        line.replace(u'\\', QLatin1String("\\5C")).replace(u'$', QLatin1String("\\24"));
        out.append(line);
    }
    return out.join(u'$');
}

// Collects the lines of one entry in the order they are added; the caller appends the blank line
// that ends it. The dn must be added first, as LDIF opens a record with it.
struct Entry
{
    QByteArray bytes;
    void add(QByteArrayView name, const QString& value) { bytes += LdifWriter::attribute(name, value); }
    void addIf(QByteArrayView name, const QString& value)
    {
        if (!value.trimmed().isEmpty())
            add(name, value);
    }
};

QByteArray mailClientForm(const ContactDocument& document, const QList<int>& contactIndices)
{
    QByteArray out;
    QList<QStringList> members(document.lists.size());
    DnNames names;
    for (const int index : contactIndices) {
        if (index < 0 || index >= document.contacts.size())
            continue;
        const CAbonne& c = document.contacts[index];
        const QString cn = commonName(c);
        for (const CAdresse& address : c.addresses) {
            if (address.type != CAdresse::Email)
                continue;
            const QString mailRdn = QLatin1String("mail=") + LdifWriter::escapeDnValue(address.text);
            // The address is part of the name, so one contact's different addresses keep the same
            // cn; a number appears when both name and address repeat, for example for an index
            // given twice.
            const QString dn = QLatin1String("cn=") + LdifWriter::escapeDnValue(names.unique(cn, mailRdn)) + u',' + mailRdn;
            for (qsizetype l = 0; l < document.lists.size(); ++l) {
                if (c.isMemberOf(document.lists[l].bit))
                    members[l].append(dn);
            }
            Entry e;
            e.add("dn", dn);
            e.add("cn", cn);
            e.add("mail", address.text);
            if (!c.firstName.isEmpty())
                e.add("givenname", c.firstName);
            e.add("sn", c.name);
            e.add("xmozillausehtmlmail", address.htmlFlag ? QStringLiteral("TRUE") : QStringLiteral("FALSE"));
            if (!address.firstLine.isEmpty())
                e.add("xmozillanickname", address.firstLine);
            if (!c.company.isEmpty())
                e.add("o", c.company);
            if (!c.service.isEmpty())
                e.add("ou", c.service);
            if (!c.profession.isEmpty())
                e.add("title", c.profession);
            e.add("objectclass", QStringLiteral("top"));
            e.add("objectclass", QStringLiteral("person"));
            out += e.bytes;
            out += "\r\n";
        }
    }
    for (qsizetype l = 0; l < document.lists.size(); ++l) {
        if (members[l].isEmpty())
            continue;
        const QString& name = document.lists[l].name;
        Entry e;
        // A list has nothing after its cn, so it can clash with another list but not with a
        // person, whose key includes the mail part.
        e.add("dn", QLatin1String("cn=") + LdifWriter::escapeDnValue(names.unique(name, QString())));
        e.add("cn", name);
        e.add("objectclass", QStringLiteral("top"));
        e.add("objectclass", QStringLiteral("groupOfNames"));
        for (const QString& member : members[l])
            e.add("member", member);
        out += e.bytes;
        out += "\r\n";
    }
    return out;
}

QByteArray directoryForm(const ContactDocument& document, const QList<int>& contactIndices,
                         const LdifWriter::Options& options)
{
    QByteArray out = "version: 1\r\n\r\n";
    const QString base = options.baseDn.trimmed();
    if (options.createBase && base.startsWith(QLatin1String("ou="), Qt::CaseInsensitive)) {
        // The unit's name is its first value, unescaped only as far as plain names need.
        qsizetype end = 3;
        // A comma after a backslash belongs to the value: "ou=Sales\, West,dc=example,dc=org"
        // stops at the second comma and gives "Sales, West".
        while (end < base.size() && !(base[end] == u',' && base[end - 1] != u'\\'))
            ++end;
        QString unit = base.mid(3, end - 3);
        unit.replace(QLatin1String("\\,"), QLatin1String(","));
        Entry e;
        e.add("dn", base);
        e.add("objectClass", QStringLiteral("top"));
        e.add("objectClass", QStringLiteral("organizationalUnit"));
        e.add("ou", unit);
        out += e.bytes;
        out += "\r\n";
    }
    // The comma is part of the suffix, so an empty base leaves a DN of the cn alone with no comma
    // hanging.
    const QString suffix = base.isEmpty() ? QString() : u',' + base;

    QList<QStringList> members(document.lists.size());
    DnNames names;
    for (const int index : contactIndices) {
        if (index < 0 || index >= document.contacts.size())
            continue;
        const CAbonne& c = document.contacts[index];
        QString cn = commonName(c).trimmed();
        // A nameless contact still needs a cn; a second one becomes "########## 2", and
        // escapeDnValue puts a backslash before the leading '#'.
        if (cn.isEmpty())
            cn = QStringLiteral("##########");
        const QString rdnValue = names.unique(cn, suffix);
        const QString dn = QLatin1String("cn=") + LdifWriter::escapeDnValue(rdnValue) + suffix;
        for (qsizetype l = 0; l < document.lists.size(); ++l) {
            if (c.isMemberOf(document.lists[l].bit))
                members[l].append(dn);
        }
        Entry e;
        e.add("dn", dn);
        for (const char* objectClass : {"top", "person", "organizationalPerson", "inetOrgPerson"})
            e.add("objectClass", QString::fromLatin1(objectClass));
        // The value used in the DN has to be among the entry's own cn values, so a numbered
        // contact carries both "Ann Lee 2" and "Ann Lee".
        e.add("cn", rdnValue);
        if (rdnValue != cn)
            e.add("cn", cn);
        // sn is required: a contact known by its first name only is filed under it.
        e.add("sn", c.name.trimmed().isEmpty() ? cn : c.name);
        e.addIf("givenName", c.firstName);
        e.addIf("displayName", commonName(c));
        e.addIf("title", c.profession);
        e.addIf("o", c.company);
        e.addIf("ou", c.service);
        e.addIf("description", c.notes);

        QSet<QString> seenMail;
        for (const CAdresse& address : c.addresses) {
            if (address.type == CAdresse::Email && !address.text.trimmed().isEmpty()) {
                // A directory keeps each value of an attribute once, case ignored.
                if (!seenMail.contains(address.text.trimmed().toLower())) {
                    seenMail.insert(address.text.trimmed().toLower());
                    e.add("mail", address.text.trimmed());
                }
            }
        }
        QSet<QString> seenUrl;
        for (const CAdresse& address : c.addresses) {
            if (address.type == CAdresse::Web && !address.text.trimmed().isEmpty() && !seenUrl.contains(address.text.trimmed())) {
                seenUrl.insert(address.text.trimmed());
                e.add("labeledURI", address.text.trimmed());
            }
        }
        // Indexed by the phone's type, so the order must follow the type numbers; types 0, 2, 6
        // and 7 share telephoneNumber.
        static constexpr const char* PhoneAttributes[] = {"telephoneNumber", "homePhone", "telephoneNumber", "mobile",
                                                          "pager", "facsimileTelephoneNumber", "telephoneNumber",
                                                          "telephoneNumber"};
        QSet<QString> seenPhone;
        for (const CTelephone& phone : c.phones) {
            if (phone.type > CTelephone::Server || phone.number.trimmed().isEmpty())
                continue;
            const QByteArray name = PhoneAttributes[phone.type];
            // The attribute is in the key because types that share one could repeat a value in it,
            // while the same number may stand under both homePhone and mobile.
            const QString key = QString::fromLatin1(name) + u'\x1f' + phone.number.trimmed();
            if (seenPhone.contains(key))
                continue;
            seenPhone.insert(key);
            e.add(name, phone.number.trimmed());
        }
        // Postal addresses: each whole in postalAddress (homePostalAddress for a home), and the
        // parts of the first one in street, l, st and postalCode.
        bool partsWritten = false;
        QSet<QString> seenPostal;
        for (const CAdresse& address : c.addresses) {
            if (!address.isPostal() || address.text.trimmed().isEmpty())
                continue;
            const QString value = postalAddressValue(address.text);
            const QByteArray name = address.type == CAdresse::Home ? "homePostalAddress" : "postalAddress";
            if (!seenPostal.contains(QString::fromLatin1(name) + value)) {
                seenPostal.insert(QString::fromLatin1(name) + value);
                e.add(name, value);
            }
            if (!partsWritten) {
                partsWritten = true;
                // No country name is passed, so fromLines may take one from the last line of the
                // text; that country steers the split and is not written as an attribute.
                const AdrParts parts = PostalAddress::fromLines(address.text, QString(), address.countryId);
                e.addIf("street", parts.street);
                e.addIf("l", parts.locality);
                e.addIf("st", parts.region);
                e.addIf("postalCode", parts.postalCode);
            }
        }
        out += e.bytes;
        out += "\r\n";
    }
    for (qsizetype l = 0; l < document.lists.size(); ++l) {
        // groupOfNames needs at least one member.
        if (members[l].isEmpty())
            continue;
        const QString& name = document.lists[l].name;
        // Contacts and lists share both the name set and the suffix here, so a list called like a
        // contact is numbered as well.
        const QString rdnValue = names.unique(name, suffix);
        Entry e;
        e.add("dn", QLatin1String("cn=") + LdifWriter::escapeDnValue(rdnValue) + suffix);
        e.add("objectClass", QStringLiteral("top"));
        e.add("objectClass", QStringLiteral("groupOfNames"));
        e.add("cn", rdnValue);
        if (rdnValue != name)
            e.add("cn", name);
        for (const QString& member : members[l])
            e.add("member", member);
        out += e.bytes;
        out += "\r\n";
    }
    return out;
}

} // namespace

// The choice between plain text and base64 is made on the UTF-8 bytes, and folding comes last, so
// the name and colons count towards the width. "Zoé" as sn becomes "sn:: Wm/DqQ==".
QByteArray LdifWriter::attribute(QByteArrayView name, const QString& value)
{
    const QByteArray bytes = value.toUtf8();
    QByteArray line(name.data(), name.size());
    if (isSafeString(bytes)) {
        line += ": ";
        line += bytes;
    } else {
        line += ":: ";
        line += Base64Text::encode(bytes);
    }
    return folded(line);
}

QString LdifWriter::escapeDnValue(const QString& value)
{
    QString out;
    out.reserve(value.size() + 8);
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value[i];
        const bool edge = (i == 0 && (c == u' ' || c == u'#')) || (i == value.size() - 1 && c == u' ');
        if (c == u',' || c == u'+' || c == u'"' || c == u'\\' || c == u'<' || c == u'>' || c == u';' || c == u'='
            || edge) {
            out += u'\\';
            out += c;
        } else if (c.unicode() < 0x20 || c.unicode() == 0x7F) {
            out += QStringLiteral("\\%1").arg(c.unicode(), 2, 16, QLatin1Char('0')).toUpper();
        } else {
            out += c;
        }
    }
    return out;
}

QByteArray LdifWriter::write(const ContactDocument& document, const QList<int>& contactIndices, const Options& options)
{
    return options.form == Form::Directory ? directoryForm(document, contactIndices, options)
                                           : mailClientForm(document, contactIndices);
}

QByteArray LdifWriter::write(const ContactDocument& document, const QList<int>& contactIndices, bool)
{
    return mailClientForm(document, contactIndices);
}

int LdifWriter::save(const QString& path, const ContactDocument& document, const QList<int>& contactIndices,
                     const Options& options)
{
    return SafeSave::save(path, write(document, contactIndices, options)) == SafeSave::Status::Ok ? 0 : 1090;
}

int LdifWriter::save(const QString& path, const ContactDocument& document, const QList<int>& contactIndices, bool)
{
    return save(path, document, contactIndices, Options{});
}

QString LdifWriter::withExtension(const QString& path)
{
    // The part after the last dot counts as an extension whatever it is: "friends.old" stays as it
    // is, while "friends" becomes "friends.ldif".
    return QFileInfo(path).suffix().isEmpty() ? path + QLatin1String(".ldif") : path;
}
