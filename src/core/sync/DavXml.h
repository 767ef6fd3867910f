#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// The WebDAV and CardDAV XML that the sync speaks: request bodies, and the one answer form
// (207 Multi-Status) read into plain values. The answer is outside input: anything the reader does
// not expect is skipped, and damaged XML makes the whole answer invalid.
namespace DavXml {

struct Response
{
    QString href;         // the path, percent-decoded
    int status = 0;       // the status of the response itself (a removal in a sync report), else 0
    bool found = false;   // some property came with a 2xx status
    QString etag;
    QString displayName;
    bool isAddressBook = false;
    bool isCollection = false;
    QString principal;    // current-user-principal, a path
    QString homeSet;      // addressbook-home-set, a path
    QByteArray addressData;
};

struct MultiStatus
{
    bool valid = false;
    QList<Response> responses;
    QString syncToken;
};

MultiStatus parse(const QByteArray& xml);

// The status code of a "HTTP/1.1 404 Not Found" line; 0 when there is none.
int statusCode(QStringView line);

QByteArray propfindDiscovery();
QByteArray propfindCollections();
QByteArray propfindEtags();
QByteArray syncCollection(const QString& token);
QByteArray multiget(const QStringList& hrefs);
// The extended MKCOL body that makes an address book (RFC 5689, RFC 6352 section 6.3.1).
QByteArray mkcolAddressBook(const QString& displayName);

} // namespace DavXml
