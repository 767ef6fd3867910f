#include "sync/CardMapping.h"

#include "data/CAbonne.h"
#include "data/Limits.h"
#include "interchange/Vcard30Writer.h"
#include "interchange/VcardReader.h"

#include <QCryptographicHash>

namespace {

// The parts of a structured value, each unescaped.
QStringList parts(QByteArrayView value)
{
    QStringList out;
    QByteArray current;
    for (qsizetype i = 0; i < value.size(); ++i) {
        const char c = value[i];
        if (c == '\\' && i + 1 < value.size()) {
            const char next = value[++i];
            current += (next == 'n' || next == 'N') ? QByteArray("\r\n") : QByteArray(1, next);
        } else if (c == ';') {
            out += QString::fromUtf8(current);
            current.clear();
        } else {
            current += c;
        }
    }
    out += QString::fromUtf8(current);
    return out;
}

// The properties the sync writes from a contact; every other one is the card's own.
bool writtenBySync(const QByteArray& name)
{
    static constexpr const char* Names[] = {"BEGIN", "END", "VERSION", "PRODID", "UID", "FN", "N", "TITLE", "ORG",
                                            "BDAY", "NOTE", "X-MOZILLA-HTML", "EMAIL", "URL", "ADR", "TEL", "REV"};
    for (const char* written : Names) {
        if (name == written)
            return true;
    }
    return false;
}

bool samePhone(const CTelephone& a, const CTelephone& b)
{
    return a.number == b.number;
}

bool sameAddress(const CAdresse& a, const CAdresse& b)
{
    if (a.type == CAdresse::Email || b.type == CAdresse::Email)
        return a.type == b.type && a.text.compare(b.text, Qt::CaseInsensitive) == 0;
    if (a.type == CAdresse::Web || b.type == CAdresse::Web)
        return a.type == b.type && a.text == b.text;
    return a.text == b.text && a.countryId == b.countryId;
}

const CDateNaissance* birthOf(const CAbonne& contact)
{
    for (const CDateNaissance& date : contact.dates) {
        if (date.type == CDateNaissance::Birth)
            return &date;
    }
    return nullptr;
}

} // namespace

namespace CardMapping {

QList<Property> properties(QByteArrayView card)
{
    QList<QByteArray> lines;
    qsizetype pos = 0;
    while (pos < card.size()) {
        qsizetype end = card.indexOf('\n', pos);
        if (end < 0)
            end = card.size();
        QByteArrayView line = card.sliced(pos, end - pos);
        if (line.endsWith('\r'))
            line.chop(1);
        pos = end + 1;
        if (line.isEmpty())
            continue;
        if ((line[0] == ' ' || line[0] == '\t') && !lines.isEmpty())
            lines.last() += line.sliced(1);
        else
            lines.append(line.toByteArray());
    }

    QList<Property> out;
    bool inside = false;
    for (const QByteArray& line : lines) {
        const qsizetype colon = VcardReader::colonOutsideQuotes(line);
        if (colon < 0)
            continue;
        QByteArray name = VcardReader::upperAscii(QByteArrayView(line).first(colon));
        const qsizetype semicolon = name.indexOf(';');
        if (semicolon >= 0)
            name.truncate(semicolon);
        const qsizetype dot = name.lastIndexOf('.');
        if (dot >= 0)
            name = name.mid(dot + 1);
        const QByteArray value = line.mid(colon + 1);
        if (name == "BEGIN") {
            if (VcardReader::upperAscii(value.trimmed()) == "VCARD" && !inside) {
                inside = true;
                continue;
            }
        }
        if (!inside)
            continue;
        if (name == "END" && VcardReader::upperAscii(value.trimmed()) == "VCARD")
            break;
        if (name == "VERSION" || name == "BEGIN")
            continue;
        out.append(Property{name, line, value});
    }
    return out;
}

QString uid(const QList<Property>& properties)
{
    for (const Property& p : properties) {
        if (p.name == "UID")
            return parts(p.value).join(u';').trimmed();
    }
    return {};
}

QString civility(const QList<Property>& properties)
{
    for (const Property& p : properties) {
        if (p.name == "N") {
            const QStringList n = parts(p.value);
            return n.size() > 3 ? n[3] : QString();
        }
    }
    return {};
}

QList<QByteArray> foreignLines(const QList<Property>& properties)
{
    QList<QByteArray> out;
    for (const Property& p : properties) {
        if (!writtenBySync(p.name))
            out.append(p.line);
    }
    return out;
}

QByteArray fingerprint(const CAbonne& contact, const Vcard30Writer& writer)
{
    // A fixed UID: the fingerprint is about the contact, not the card it went to.
    return QCryptographicHash::hash(writer.card(contact, QStringLiteral("-")), QCryptographicHash::Sha1);
}

void applyCard(CAbonne& local, const CAbonne& card, const QString& civility)
{
    local.civility = civility;
    local.name = card.name;
    local.firstName = card.firstName;
    local.profession = card.profession;
    local.company = card.company;
    local.service = card.service;
    local.notes = card.notes;

    const CDateNaissance* cardBirth = birthOf(card);
    for (qsizetype i = 0; i < local.dates.size(); ++i) {
        if (local.dates[i].type != CDateNaissance::Birth)
            continue;
        if (cardBirth)
            local.dates[i].date = cardBirth->date;
        else
            local.dates.removeAt(i);
        cardBirth = nullptr;
        break;
    }
    if (cardBirth)
        local.dates.append(*cardBirth);

    // Phones the card carries, in its order; one still present keeps what only the program knows
    // of it (zone, country, numbering rule, annotation). Command lines stay as they are.
    QList<CTelephone> phones;
    QList<bool> used(local.phones.size(), false);
    for (const CTelephone& phone : card.phones) {
        // A command line read from a card (ICQ) is the card's own line, kept on the server.
        if (phone.type > CTelephone::Server)
            continue;
        qsizetype match = -1;
        for (qsizetype i = 0; i < local.phones.size() && match < 0; ++i) {
            if (!used[i] && local.phones[i].type <= CTelephone::Server && samePhone(local.phones[i], phone))
                match = i;
        }
        if (match >= 0) {
            used[match] = true;
            CTelephone kept = local.phones[match];
            kept.type = phone.type;
            phones.append(kept);
        } else {
            phones.append(phone);
        }
    }
    for (const CTelephone& phone : std::as_const(local.phones)) {
        if (phone.type > CTelephone::Server)
            phones.append(phone);
    }
    local.phones = phones.mid(0, Limits::MaxPhones);

    QList<CAdresse> addresses;
    QList<bool> usedAddress(local.addresses.size(), false);
    for (const CAdresse& address : card.addresses) {
        qsizetype match = -1;
        for (qsizetype i = 0; i < local.addresses.size() && match < 0; ++i) {
            if (!usedAddress[i] && sameAddress(local.addresses[i], address))
                match = i;
        }
        if (match >= 0) {
            usedAddress[match] = true;
            CAdresse kept = local.addresses[match];
            kept.type = address.type;
            kept.text = address.text;
            if (kept.type == CAdresse::Email)
                kept.htmlFlag = address.htmlFlag;
            addresses.append(kept);
        } else {
            addresses.append(address);
        }
    }
    local.addresses = addresses.mid(0, Limits::MaxAddresses);
}

bool mergeCard(CAbonne& local, const CAbonne& card, const QString& civility)
{
    bool changed = false;
    const auto fill = [&changed](QString& mine, const QString& theirs) {
        if (mine.isEmpty() && !theirs.isEmpty()) {
            mine = theirs;
            changed = true;
        }
    };
    fill(local.civility, civility);
    fill(local.profession, card.profession);
    fill(local.company, card.company);
    fill(local.service, card.service);
    fill(local.notes, card.notes);
    if (!birthOf(local) && birthOf(card)) {
        local.dates.append(*birthOf(card));
        changed = true;
    }
    for (const CTelephone& phone : card.phones) {
        if (phone.type > CTelephone::Server)
            continue;
        const bool known = std::any_of(local.phones.cbegin(), local.phones.cend(),
                                       [&phone](const CTelephone& p) { return samePhone(p, phone); });
        if (!known && local.phones.size() < Limits::MaxPhones) {
            local.phones.append(phone);
            changed = true;
        }
    }
    for (const CAdresse& address : card.addresses) {
        const bool known = std::any_of(local.addresses.cbegin(), local.addresses.cend(),
                                       [&address](const CAdresse& a) { return sameAddress(a, address); });
        if (!known && local.addresses.size() < Limits::MaxAddresses) {
            local.addresses.append(address);
            changed = true;
        }
    }
    return changed;
}

} // namespace CardMapping
