#pragma once

#include "clipboard/ClipContent.h"
#include "clipboard/CopyText.h"
#include "data/CAbonne.h"

#include <QList>
#include <QStringList>

class CImage;
class CountryTable;
class DateText;
class QMimeData;

// The data objects of the clipboard and of drags: what a copy offers, and what the program
// takes out of another program's data.
namespace ClipMime {

// The wave sound, as desktop programs name it; the first is the one offered.
const QStringList& waveTypes();
inline QString vcardType() { return QStringLiteral("text/vcard"); }
inline QString bmpType() { return QStringLiteral("image/bmp"); }

// Contacts: the contacts format and the names as text, and the cards for address books
// (vCard 3.0, UTF-8).
QMimeData* contacts(const QList<CAbonne>& contacts, const CountryTable* countries);

// Sub-items of the contact: the format of their kind, and the text of a single row.
QMimeData* phones(const QList<CTelephone>& selected);
QMimeData* addresses(const CAbonne& contact, const QList<CAdresse>& selected, const CopyText::Options& options,
                     const CountryTable* countries);
QMimeData* dates(const QList<CDateNaissance>& selected, const DateText& dateText);
QMimeData* alarms(const QList<CAlarme>& selected);

// The photo: a .bmp file for copies of the program, a picture for other programs, and the
// companion text when its transparency is on.
QMimeData* photo(const CImage& photo);
QMimeData* voice(const QByteArray& wave);

// What the data offers in the terms of the paste rules. A mail program's address or link
// (text/x-moz-address, text/x-moz-url) counts as text when there is no plain text.
ClipContent content(const QMimeData* data);
// The packed bitmap of the data's picture, empty when there is none.
QByteArray dib(const QMimeData* data);
QString photoText(const QMimeData* data);
bool hasImage(const QMimeData* data);
// The wave sound's bytes, empty when there is none.
QByteArray wave(const QMimeData* data);
// The local files of a drop from the file manager (text/uri-list), in order.
QStringList localFiles(const QMimeData* data);

} // namespace ClipMime
