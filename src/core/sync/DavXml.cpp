/*
 * Builds the XML bodies of the CardDAV requests and turns a multistatus answer into plain values.
 * Parsing descends from parse() through readResponse() and readPropstat() to readProp(), all
 * moving one shared reader: each is entered on a start element and leaves on the matching end
 * element, which keeps the loop above it in step. The request builders share begin() for the
 * namespaces and props() for the list of wanted properties. Nothing is kept between calls.
 */
#include "sync/DavXml.h"

#include <QUrl>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace {

constexpr auto Dav = "DAV:";
constexpr auto CardDav = "urn:ietf:params:xml:ns:carddav";

// Compares the namespace address and not the prefix, since a server is free to choose its
// prefixes: "D:href" and an "href" in a default DAV: namespace both match.
bool is(const QXmlStreamReader& xml, const char* ns, const char* name)
{
    return xml.namespaceUri() == QLatin1String(ns) && xml.name() == QLatin1String(name);
}

QString decodedPath(const QString& href)
{
    // Servers answer with a path or a full address; only the path names the resource.
    const QUrl url(href.trimmed());
    return url.path(QUrl::FullyDecoded);
}

// The path inside an element such as <current-user-principal><href>/p/</href></...>.
QString innerHref(QXmlStreamReader& xml)
{
    QString href;
    while (xml.readNextStartElement()) {
        // The first href with a path wins. Later ones are still skipped to their end, because an
        // unconsumed child would end the loop early.
        if (is(xml, Dav, "href") && href.isEmpty())
            href = decodedPath(xml.readElementText());
        else
            xml.skipCurrentElement();
    }
    return href;
}

// Each branch must consume its child completely. readElementText() raises a reader error if it
// meets a nested element, and parse() then rejects the whole answer.
void readProp(QXmlStreamReader& xml, DavXml::Response& r)
{
    while (xml.readNextStartElement()) {
        if (is(xml, Dav, "getetag")) {
            r.etag = xml.readElementText().trimmed();
        } else if (is(xml, Dav, "displayname")) {
            r.displayName = xml.readElementText().trimmed();
        } else if (is(xml, Dav, "resourcetype")) {
            while (xml.readNextStartElement()) {
                if (is(xml, CardDav, "addressbook"))
                    r.isAddressBook = true;
                else if (is(xml, Dav, "collection"))
                    r.isCollection = true;
                // Moves past the end of the type element. Without it, in
                // <collection/><addressbook/> the next read would meet the end of collection, stop
                // the loop and miss addressbook.
                xml.skipCurrentElement();
            }
        } else if (is(xml, Dav, "current-user-principal")) {
            r.principal = innerHref(xml);
        } else if (is(xml, CardDav, "addressbook-home-set")) {
            r.homeSet = innerHref(xml);
        } else if (is(xml, CardDav, "address-data")) {
            // Kept untrimmed, unlike the ETag and the name, and as UTF-8 bytes.
            r.addressData = xml.readElementText().toUtf8();
        } else {
            xml.skipCurrentElement();
        }
    }
}

void readPropstat(QXmlStreamReader& xml, DavXml::Response& r)
{
    // Collected apart from r, because the status usually follows the properties, so whether they
    // count is known only after the loop.
    DavXml::Response props;
    // Stays 0 when the status is missing or unreadable, and the propstat is then dropped like one
    // with a 404.
    int status = 0;
    while (xml.readNextStartElement()) {
        if (is(xml, Dav, "prop"))
            readProp(xml, props);
        else if (is(xml, Dav, "status"))
            status = DavXml::statusCode(xml.readElementText());
        else
            xml.skipCurrentElement();
    }
    // Properties the server could not give come in a propstat of their own (404): ignored.
    if (status < 200 || status > 299)
        return;
    r.found = true;
    // Only values that are present are copied, so a second successful propstat does not wipe what
    // an earlier one gave. The two flags are joined with "or" for the same reason.
    if (!props.etag.isEmpty())
        r.etag = props.etag;
    if (!props.displayName.isEmpty())
        r.displayName = props.displayName;
    r.isAddressBook = r.isAddressBook || props.isAddressBook;
    r.isCollection = r.isCollection || props.isCollection;
    if (!props.principal.isEmpty())
        r.principal = props.principal;
    if (!props.homeSet.isEmpty())
        r.homeSet = props.homeSet;
    if (!props.addressData.isEmpty())
        r.addressData = props.addressData;
}

// A response may carry a status of its own or propstats. The first goes to r.status and does not
// set found; only a propstat with a 2xx status does.
DavXml::Response readResponse(QXmlStreamReader& xml)
{
    DavXml::Response r;
    while (xml.readNextStartElement()) {
        if (is(xml, Dav, "href"))
            r.href = decodedPath(xml.readElementText());
        else if (is(xml, Dav, "status"))
            r.status = DavXml::statusCode(xml.readElementText());
        else if (is(xml, Dav, "propstat"))
            readPropstat(xml, r);
        else
            xml.skipCurrentElement();
    }
    return r;
}

QXmlStreamWriter& begin(QXmlStreamWriter& w, QByteArray& out)
{
    Q_UNUSED(out);
    w.writeStartDocument();
    // Declared before any element is open, so the writer puts both declarations on the root
    // element that the caller starts next, and all names below it use the prefixes d and c.
    w.writeNamespace(QLatin1String(Dav), QStringLiteral("d"));
    w.writeNamespace(QLatin1String(CardDav), QStringLiteral("c"));
    return w;
}

// Writes the names as empty elements: {Dav, "getetag"} becomes <d:prop><d:getetag/></d:prop>.
void props(QXmlStreamWriter& w, std::initializer_list<std::pair<const char*, const char*>> names)
{
    w.writeStartElement(QLatin1String(Dav), QStringLiteral("prop"));
    for (const auto& [ns, name] : names)
        w.writeEmptyElement(QLatin1String(ns), QLatin1String(name));
    w.writeEndElement();
}

QByteArray propfind(std::initializer_list<std::pair<const char*, const char*>> names)
{
    QByteArray out;
    QXmlStreamWriter w(&out);
    begin(w, out);
    w.writeStartElement(QLatin1String(Dav), QStringLiteral("propfind"));
    props(w, names);
    w.writeEndElement();
    w.writeEndDocument();
    return out;
}

} // namespace

namespace DavXml {

int statusCode(QStringView line)
{
    // "HTTP/1.1 404 Not Found" splits into four parts, and the second gives 404. Repeated spaces
    // make no empty parts, and a line with fewer than two parts gives 0.
    const QList<QStringView> parts = line.trimmed().split(u' ', Qt::SkipEmptyParts);
    if (parts.size() < 2)
        return 0;
    bool ok = false;
    const int code = parts[1].toInt(&ok);
    return ok ? code : 0;
}

MultiStatus parse(const QByteArray& bytes)
{
    MultiStatus result;
    QXmlStreamReader xml(bytes);
    if (!xml.readNextStartElement() || !is(xml, Dav, "multistatus"))
        return result;
    while (xml.readNextStartElement()) {
        if (is(xml, Dav, "response"))
            result.responses.append(readResponse(xml));
        else if (is(xml, Dav, "sync-token"))
            result.syncToken = xml.readElementText().trimmed();
        else
            xml.skipCurrentElement();
    }
    // The loop ends the same way for a complete answer and for one cut short; only the reader's
    // error tells them apart. A partial list must not pass for a full one, so it is dropped. The
    // token is left as read, so valid has to be checked first.
    result.valid = !xml.hasError();
    if (!result.valid)
        result.responses.clear();
    return result;
}

QByteArray propfindDiscovery()
{
    // A resource need not have all four properties: those reported missing under a 404 are dropped
    // by readPropstat() and leave their fields empty.
    return propfind({{Dav, "current-user-principal"}, {Dav, "resourcetype"}, {Dav, "displayname"},
                     {CardDav, "addressbook-home-set"}});
}

QByteArray propfindCollections()
{
    return propfind({{Dav, "resourcetype"}, {Dav, "displayname"}});
}

QByteArray propfindEtags()
{
    // The type is asked for as well, because a listing can include the address book itself, which
    // isCollection tells from the cards.
    return propfind({{Dav, "getetag"}, {Dav, "resourcetype"}});
}

QByteArray syncCollection(const QString& token)
{
    QByteArray out;
    QXmlStreamWriter w(&out);
    begin(w, out);
    w.writeStartElement(QLatin1String(Dav), QStringLiteral("sync-collection"));
    // An empty token is still written as an element, which asks the server for a full listing
    // instead of the changes since a token.
    w.writeTextElement(QLatin1String(Dav), QStringLiteral("sync-token"), token);
    w.writeTextElement(QLatin1String(Dav), QStringLiteral("sync-level"), QStringLiteral("1"));
    props(w, {{Dav, "getetag"}});
    w.writeEndElement();
    w.writeEndDocument();
    return out;
}

QByteArray multiget(const QStringList& hrefs)
{
    QByteArray out;
    QXmlStreamWriter w(&out);
    begin(w, out);
    w.writeStartElement(QLatin1String(CardDav), QStringLiteral("addressbook-multiget"));
    props(w, {{Dav, "getetag"}, {CardDav, "address-data"}});
    for (const QString& href : hrefs) {
        QUrl url;
        // The hrefs are decoded paths, as parse() returns them, and are percent-encoded here: "/a
        // b.vcf" is sent as "/a%20b.vcf".
        url.setPath(href);
        w.writeTextElement(QLatin1String(Dav), QStringLiteral("href"), QString::fromUtf8(url.toEncoded()));
    }
    w.writeEndElement();
    w.writeEndDocument();
    return out;
}

QByteArray mkcolAddressBook(const QString& displayName)
{
    QByteArray out;
    QXmlStreamWriter w(&out);
    begin(w, out);
    w.writeStartElement(QLatin1String(Dav), QStringLiteral("mkcol"));
    w.writeStartElement(QLatin1String(Dav), QStringLiteral("set"));
    w.writeStartElement(QLatin1String(Dav), QStringLiteral("prop"));
    // An address book is a collection with a second type, so both types are sent.
    w.writeStartElement(QLatin1String(Dav), QStringLiteral("resourcetype"));
    w.writeEmptyElement(QLatin1String(Dav), QStringLiteral("collection"));
    w.writeEmptyElement(QLatin1String(CardDav), QStringLiteral("addressbook"));
    w.writeEndElement();
    w.writeTextElement(QLatin1String(Dav), QStringLiteral("displayname"), displayName);
    w.writeEndElement();
    w.writeEndElement();
    w.writeEndElement();
    w.writeEndDocument();
    return out;
}

} // namespace DavXml
