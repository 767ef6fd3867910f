/*
 * Turns copied items into clipboard data and reads pasted data back. Contacts, phones, addresses,
 * dates and alarms travel as a block under the format name of their kind, with plain text beside
 * it where there is some; photos and sound use general image and audio types. content() gathers
 * blocks, text and a bitmap flag in one pass, while dib(), wave() and localFiles() fetch the
 * larger or rarer data when asked. The reading functions take null as an empty clipboard. The
 * builders return a new object without a parent, which the caller must hand on or delete.
 */
#include "clipboard/ClipMime.h"

#include "clipboard/ClipPayload.h"
#include "images/CImage.h"
#include "interchange/CountryLookup.h"
#include "interchange/Vcard30Writer.h"
#include "media/PhotoTransfer.h"
#include "telephony/CountryTable.h"

#include <QMimeData>
#include <QUrl>

namespace ClipMime {

namespace {

CountryLookup lookup(const CountryTable* countries)
{
    return countries ? CountryLookup::fromTable(*countries) : CountryLookup{};
}

// The function holds the pointer, not the table, so it must not outlive the table. Without a table
// the result is an empty std::function, not one that returns empty names.
std::function<QString(qint32)> countryNames(const CountryTable* countries)
{
    if (!countries)
        return {};
    return [countries](qint32 id) { return lookup(countries).name(id); };
}

QMimeData* withBlock(ClipKind kind, const QByteArray& block, const QString& text)
{
    auto* data = new QMimeData;
    data->setData(ClipFormats::name(kind), block);
    // An empty text adds no text format at all, so the data does not claim to hold text; alarms()
    // relies on this.
    if (!text.isEmpty())
        data->setText(text);
    return data;
}

// Mail programs' own types: text/x-moz-url holds the link, a line break and its title, in
// UTF-16; text/x-moz-address holds "Name <address>". Either may come as UTF-16 or UTF-8.
QString mozillaText(const QByteArray& bytes)
{
    QString s;
    // ASCII characters, such as those of a link's scheme, have a zero byte in UTF-16 and none in
    // UTF-8: "a" is 61 00 against 61. An odd length cannot be UTF-16.
    const bool utf16 = bytes.size() >= 2 && bytes.size() % 2 == 0 && bytes.contains('\0');
    if (utf16)
        s = QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData()), bytes.size() / 2);
    else
        s = QString::fromUtf8(bytes);
    // trimmed() does not count the byte-order mark as a blank, so it would stay in front of the
    // link.
    if (!s.isEmpty() && s.front() == QChar(0xFEFF))
        s.remove(0, 1);
    // The first line is the link; its title is dropped, and trimming also takes the CR of a CR LF.
    return s.section(u'\n', 0, 0).trimmed();
}

} // namespace

const QStringList& waveTypes()
{
    // The order matters: voice() writes under the first name, and wave() tries them from first to
    // last.
    static const QStringList types = {QStringLiteral("audio/wav"), QStringLiteral("audio/x-wav"),
                                      QStringLiteral("audio/wave"), QStringLiteral("audio/vnd.wave")};
    return types;
}

QMimeData* contacts(const QList<CAbonne>& contacts, const CountryTable* countries)
{
    QMimeData* data = withBlock(ClipKind::Contacts, ClipPayload::write(contacts), CopyText::contacts(contacts));
    // The vCard lets programs that do not know the block take the contacts too.
    data->setData(vcardType(), Vcard30Writer(Vcard30Writer::fullOptions(), lookup(countries)).cards(contacts));
    return data;
}

QMimeData* phones(const QList<CTelephone>& selected)
{
    return withBlock(ClipKind::Phones, ClipPayload::write(selected), CopyText::phones(selected));
}

QMimeData* addresses(const CAbonne& contact, const QList<CAdresse>& selected, const CopyText::Options& options,
                     const CountryTable* countries)
{
    return withBlock(ClipKind::Addresses, ClipPayload::write(selected),
                     CopyText::addresses(contact, selected, options, countryNames(countries)));
}

QMimeData* dates(const QList<CDateNaissance>& selected, const DateText& dateText)
{
    return withBlock(ClipKind::Dates, ClipPayload::write(selected), CopyText::dates(selected, dateText));
}

QMimeData* alarms(const QList<CAlarme>& selected)
{
    return withBlock(ClipKind::Alarms, ClipPayload::write(selected), QString());
}

QMimeData* photo(const CImage& photo)
{
    auto* data = new QMimeData;
    const QByteArray bmp = PhotoTransfer::bmpFileFromDib(photo.clipboardDib());
    // Each form is added only when it has content. An empty bitmap entry would make hasImage()
    // answer true with nothing to paste.
    if (!bmp.isEmpty())
        data->setData(bmpType(), bmp);
    const QImage image = photo.toQImage();
    if (!image.isNull())
        data->setImageData(image);
    const QString text = photo.clipboardText();
    if (!text.isEmpty())
        data->setText(text);
    return data;
}

QMimeData* voice(const QByteArray& wave)
{
    auto* data = new QMimeData;
    data->setData(waveTypes().first(), wave);
    return data;
}

ClipContent content(const QMimeData* data)
{
    ClipContent c;
    if (!data)
        return c;
    // Every kind present is stored, so data with several blocks keeps them all.
    for (ClipKind kind : ClipFormats::AllKinds) {
        const QString name = ClipFormats::name(kind);
        if (data->hasFormat(name))
            c.setBlock(kind, data->data(name));
    }
    if (data->hasText()) {
        // Plain text wins over the mail programs' types. Of those, the address is tried before the
        // link, and one that gives no text passes the turn to the next.
        c.text = data->text();
    } else {
        for (const QString& type : {QStringLiteral("text/x-moz-address"), QStringLiteral("text/x-moz-url")}) {
            const QString text = data->hasFormat(type) ? mozillaText(data->data(type)) : QString();
            if (!text.isEmpty()) {
                c.text = text;
                break;
            }
        }
    }
    if (data->hasFormat(ClipFormats::mailMessageName()))
        c.mailMessage = QString::fromUtf8(data->data(ClipFormats::mailMessageName()));
    // A flag only: the pixels are not decoded until dib() is called.
    c.hasBitmap = hasImage(data);
    return c;
}

bool hasImage(const QMimeData* data)
{
    // hasImage() of Qt knows its own image type only, so data that offers nothing but BMP bytes
    // needs the second test.
    return data && (data->hasImage() || data->hasFormat(bmpType()));
}

QByteArray dib(const QMimeData* data)
{
    if (!data)
        return {};
    // BMP bytes are tried first and need no detour through QImage. When they do not convert, or
    // CImage cannot paste the result, the image is used if there is one.
    if (data->hasFormat(bmpType())) {
        const std::optional<QByteArray> own = PhotoTransfer::dibFromBmpFile(data->data(bmpType()));
        if (own && CImage::canPaste(*own))
            return *own;
    }
    if (data->hasImage())
        return PhotoTransfer::dibFromImage(qvariant_cast<QImage>(data->imageData()));
    return {};
}

QString photoText(const QMimeData* data)
{
    return data && data->hasText() ? data->text() : QString();
}

QByteArray wave(const QMimeData* data)
{
    if (!data)
        return {};
    for (const QString& type : waveTypes()) {
        if (data->hasFormat(type))
            return data->data(type);
    }
    return {};
}

QStringList localFiles(const QMimeData* data)
{
    QStringList files;
    if (!data || !data->hasUrls())
        return files;
    const QList<QUrl> urls = data->urls();
    for (const QUrl& url : urls) {
        // Web links and other remote addresses are left out; the files keep the order of the list.
        if (url.isLocalFile())
            files << url.toLocalFile();
    }
    return files;
}

} // namespace ClipMime
