#include "interchange/VcardCommon.h"

#include "data/CAbonne.h"
#include "interchange/VcardExportOptions.h"

namespace {

// The picture object may lack its in-memory codecs in some builds; the card then goes without it.
template <typename Image>
bool savePhoto(const Image& image, QByteArray& bytes, int format, int option)
{
    if constexpr (requires { image.SaveToMemory(bytes, format, option); })
        return static_cast<bool>(image.SaveToMemory(bytes, format, option));
    else
        return false;
}

QString joinNonEmpty(std::initializer_list<QString> parts)
{
    QString out;
    for (const QString& part : parts) {
        if (part.isEmpty())
            continue;
        if (!out.isEmpty())
            out += u' ';
        out += part;
    }
    return out;
}

template <typename Item, typename Accept>
QList<const Item*> chooseItems(const QList<Item>& items, int choice, Accept accept)
{
    QList<const Item*> chosen;
    quint32 typesSeen = 0;
    for (const Item& item : items) {
        if (!accept(item))
            continue;
        if (choice == VcardExportOptions::FirstItem) {
            chosen.append(&item);
            break;
        }
        if (choice == VcardExportOptions::FirstOfEachType) {
            const quint32 bit = item.type < 32 ? quint32(1) << item.type : 0;
            if (typesSeen & bit)
                continue;
            typesSeen |= bit;
        }
        chosen.append(&item);
    }
    return chosen;
}

QList<const CAdresse*> addressesOfType(const CAbonne& contact, int type, bool all)
{
    QList<const CAdresse*> chosen;
    for (const CAdresse& address : contact.addresses) {
        if (address.type != type)
            continue;
        chosen.append(&address);
        if (!all)
            break;
    }
    return chosen;
}

} // namespace

namespace VcardCommon {

QString formattedName(const CAbonne& c, int nameFormat)
{
    switch (nameFormat) {
    case VcardExportOptions::LastFirst:
        return joinNonEmpty({c.name, c.firstName});
    case VcardExportOptions::CivFirstLast:
        return joinNonEmpty({c.civility, c.firstName, c.name});
    case VcardExportOptions::CivLastFirst:
        return joinNonEmpty({c.civility, c.name, c.firstName});
    default:
        return joinNonEmpty({c.firstName, c.name});
    }
}

DateNumber birthday(const CAbonne& contact)
{
    for (const CDateNaissance& date : contact.dates) {
        if (date.type == CDateNaissance::Birth)
            return date.date;
    }
    return 0;
}

bool wantsHtml(const CAbonne& contact)
{
    for (const CAdresse& address : contact.addresses) {
        if (address.type == CAdresse::Email)
            return address.htmlFlag != 0;
    }
    return false;
}

bool isPgpPublicKey(const QString& text)
{
    return text.contains(QLatin1String("-----BEGIN PGP PUBLIC KEY BLOCK-----"))
        && !text.contains(QLatin1String("-----BEGIN PGP PRIVATE KEY BLOCK-----"));
}

QByteArray photoBytes(const CAbonne& contact, int photoFormat, const char** type)
{
    static constexpr struct { int format; int option; const char* type; } Formats[] = {
        {0, 0, "BMP"}, {4, 0, "GIF"}, {5, 80, "JPEG"}, {6, 0, "TIFF"}, {6, 1, "TIFF"}, {6, 2, "TIFF"}, {6, 3, "TIFF"},
    };
    const auto& f = Formats[photoFormat >= 0 && photoFormat <= 6 ? photoFormat : 0];
    *type = f.type;
    QByteArray bytes;
    if (!savePhoto(contact.photo, bytes, f.format, f.option))
        return {};
    return bytes;
}

QList<const CAdresse*> emails(const CAbonne& contact, int choice)
{
    if (choice == VcardExportOptions::NoEmail)
        return {};
    return addressesOfType(contact, CAdresse::Email, choice != VcardExportOptions::FirstEmail);
}

QList<const CAdresse*> urls(const CAbonne& contact, int choice)
{
    if (choice == VcardExportOptions::NoUrl)
        return {};
    return addressesOfType(contact, CAdresse::Web, choice != VcardExportOptions::FirstUrl);
}

QList<const CAdresse*> postalAddresses(const CAbonne& contact, int choice)
{
    if (choice == VcardExportOptions::NoItem)
        return {};
    return chooseItems(contact.addresses, choice, [](const CAdresse& a) { return a.isPostal(); });
}

QList<const CTelephone*> phones(const CAbonne& contact, int choice)
{
    if (choice == VcardExportOptions::NoItem)
        return {};
    return chooseItems(contact.phones, choice, [](const CTelephone& p) { return p.type <= 7; });
}

const CTelephone* icqPhone(const CAbonne& contact)
{
    for (const CTelephone& phone : contact.phones) {
        if (phone.type == CTelephone::Command
            && phone.annotation.contains(QLatin1String("ICQ"), Qt::CaseInsensitive))
            return &phone;
    }
    return nullptr;
}

} // namespace VcardCommon
