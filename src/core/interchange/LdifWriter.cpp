#include "interchange/LdifWriter.h"

#include "data/ContactDocument.h"
#include "data/SafeSave.h"
#include "text/Cp1252.h"

#include <QFileInfo>

namespace {

QByteArray encodeLine(const QString& line, bool utf8)
{
    if (!utf8) {
        if (std::optional<QByteArray> bytes = Cp1252::encode(line))
            return *bytes;
    }
    return line.toUtf8();
}

} // namespace

QByteArray LdifWriter::write(const ContactDocument& document, const QList<int>& contactIndices, bool utf8)
{
    QByteArray out;
    QList<QString> members(document.lists.size());
    const auto line = [&out, utf8](const QString& text) {
        out += encodeLine(text, utf8);
        out += "\r\n";
    };

    for (const int index : contactIndices) {
        if (index < 0 || index >= document.contacts.size())
            continue;
        const CAbonne& c = document.contacts[index];
        QString commonName = c.name;
        if (!c.firstName.isEmpty())
            commonName = c.firstName + u' ' + c.name;
        for (const CAdresse& address : c.addresses) {
            if (address.type != CAdresse::Email)
                continue;
            const QString dn = QLatin1String("cn=") + commonName + QLatin1String(",mail=") + address.text;
            for (qsizetype l = 0; l < document.lists.size(); ++l) {
                if (c.isMemberOf(document.lists[l].bit))
                    members[l] += QLatin1String("member: ") + dn + QLatin1String("\r\n");
            }
            line(QLatin1String("dn: ") + dn);
            line(QLatin1String("cn: ") + commonName);
            line(QLatin1String("mail: ") + address.text);
            if (!c.firstName.isEmpty())
                line(QLatin1String("givenname: ") + c.firstName);
            line(QLatin1String("sn: ") + c.name);
            line(address.htmlFlag ? QStringLiteral("xmozillausehtmlmail: TRUE") : QStringLiteral("xmozillausehtmlmail: FALSE"));
            if (!address.firstLine.isEmpty())
                line(QLatin1String("xmozillanickname: ") + address.firstLine);
            if (!c.company.isEmpty())
                line(QLatin1String("o: ") + c.company);
            if (!c.service.isEmpty())
                line(QLatin1String("ou: ") + c.service);
            if (!c.profession.isEmpty())
                line(QLatin1String("title: ") + c.profession);
            line(QStringLiteral("objectclass: top"));
            line(QStringLiteral("objectclass: person"));
            line(QString());
        }
    }

    for (qsizetype l = 0; l < document.lists.size(); ++l) {
        if (members[l].isEmpty())
            continue;
        const QString& name = document.lists[l].name;
        line(QLatin1String("dn: cn=") + name);
        line(QLatin1String("cn: ") + name);
        line(QStringLiteral("objectclass: top"));
        line(QStringLiteral("objectclass: groupOfNames"));
        // The member lines end with CR LF already; each is encoded on its own.
        for (const QString& member : members[l].split(QLatin1String("\r\n"), Qt::SkipEmptyParts))
            line(member);
        line(QString());
    }
    return out;
}

int LdifWriter::save(const QString& path, const ContactDocument& document, const QList<int>& contactIndices, bool utf8)
{
    return SafeSave::save(path, write(document, contactIndices, utf8)) == SafeSave::Status::Ok ? 0 : 1090;
}

QString LdifWriter::withExtension(const QString& path)
{
    return QFileInfo(path).suffix().isEmpty() ? path + QLatin1String(".ldif") : path;
}
