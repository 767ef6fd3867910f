#include "sync/CardMapping.h"

#include "data/CAbonne.h"
#include "data/Limits.h"
#include "duplicates/DuplicateFinder.h"
#include "interchange/Vcard30Writer.h"
#include "interchange/VcardImportContext.h"
#include "interchange/VcardReader.h"

#include <QCryptographicHash>
#include <QHash>
#include <QSet>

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
    static constexpr const char* Names[] = {"BEGIN", "END", "VERSION", "PRODID", "UID",   "FN",  "N",   "TITLE",
                                            "ORG",   "BDAY", "NOTE",   "X-MOZILLA-HTML", "EMAIL", "URL", "ADR", "TEL",
                                            "REV",   "PHOTO"};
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


// Properties that hold one value: the original's lines stay when the writer says the same for
// the contact as for the original, and all give way to the writer's otherwise.
bool singleValued(const QByteArray& name)
{
    return name == "FN" || name == "N" || name == "TITLE" || name == "ORG" || name == "BDAY" || name == "NOTE"
        || name == "X-MOZILLA-HTML";
}

bool multiValued(const QByteArray& name)
{
    return name == "TEL" || name == "EMAIL" || name == "URL" || name == "ADR";
}

QList<QByteArray> linesNamed(const QList<CardMapping::Property>& properties, const QByteArray& name)
{
    QList<QByteArray> out;
    for (const CardMapping::Property& p : properties) {
        if (p.name == name)
            out.append(p.line);
    }
    return out;
}

// What of a phone, e-mail, web or postal line counts: for a phone or postal address its type
// (in the parameters) and value; for an e-mail or web address its value (the writer marks the
// first one preferred, which says nothing of the address).
QByteArray comparable(const CardMapping::Property& p)
{
    if (p.name == "EMAIL" || p.name == "URL")
        return p.name + ':' + p.value;
    return p.line;
}

// The writer's line of the one phone or address a single property line gives, read as the sync
// reads cards; empty when the program reads nothing from it.
QByteArray writtenForm(const CardMapping::Property& p, const Vcard30Writer& writer, const VcardReader& reader)
{
    const QByteArray card = "BEGIN:VCARD\r\nVERSION:3.0\r\nN:-;;;;\r\n" + p.line + "\r\nEND:VCARD\r\n";
    const std::optional<CAbonne> read = reader.parseCard(card);
    if (!read || (read->phones.isEmpty() && read->addresses.isEmpty()))
        return {};
    for (const CardMapping::Property& written : CardMapping::properties(writer.card(*read, QStringLiteral("-")))) {
        if (written.name == p.name)
            return comparable(written);
    }
    return {};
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
    // A fixed UID: the fingerprint is about the contact, not the card it went to. The photo
    // counts by its stored bitmap, which is far cheaper than its encoding; a contact without
    // one keeps the fingerprint it always had.
    QCryptographicHash hash(QCryptographicHash::Sha1);
    hash.addData(writer.card(contact, QStringLiteral("-")));
    if (!contact.photo.isEmpty()) {
        hash.addData("PHOTO");
        hash.addData(contact.photo.dib());
        hash.addData(QByteArray::number(contact.photo.transparency()));
    }
    return hash.result();
}

Vcard30Writer cardWriter(const CountryLookup& countries)
{
    VcardExportOptions options = Vcard30Writer::fullOptions();
    options.photo = true;
    options.photoFormat = VcardExportOptions::PhotoJpeg;
    return Vcard30Writer(options, countries);
}

QByteArray patchedCard(QByteArrayView original, const CAbonne& contact, const QString& uid, const Vcard30Writer& writer,
                       const VcardImportContext& context, bool* changed)
{
    if (changed)
        *changed = true;
    const QList<Property> originals = properties(original);
    const VcardReader reader(context);
    std::optional<CAbonne> before = reader.parseCard(original);
    if (originals.isEmpty() || !before)
        return writer.card(contact, uid);
    before->civility = civility(originals);

    // The writer's lines for the contact, and for the original as the program reads it: where
    // they agree, the contact did not change what the original says.
    CAbonne withoutPhoto = contact;
    withoutPhoto.photo = CImage();
    CAbonne beforeWithoutPhoto = *before;
    beforeWithoutPhoto.photo = CImage();
    const QList<Property> mine = properties(writer.card(withoutPhoto, uid));
    const QList<Property> theirs = properties(writer.card(beforeWithoutPhoto, uid));

    QList<QByteArray> out;
    bool differs = false;
    QSet<QByteArray> done;
    QHash<QByteArray, QList<bool>> used; // the contact's lines of a name already matched
    const auto appendMine = [&out, &mine](const QByteArray& name, const QList<bool>* taken) {
        qsizetype k = 0;
        for (const Property& p : mine) {
            if (p.name != name)
                continue;
            if (!taken || !taken->value(k))
                out.append(p.line);
            ++k;
        }
    };
    QByteArray version = "3.0";
    for (qsizetype i = 0; i < originals.size(); ++i) {
        const Property& p = originals[i];
        if (p.name == "REV")
            continue; // the date of a revision that a card sent again is not; alone, no change

        if (singleValued(p.name)) {
            if (done.contains(p.name))
                continue;
            done.insert(p.name);
            const QList<QByteArray> now = linesNamed(mine, p.name);
            if (now == linesNamed(theirs, p.name)) {
                out += linesNamed(originals, p.name);
            } else {
                out += now;
                differs = true;
            }
            continue;
        }
        if (p.name == "PHOTO") {
            if (done.contains(p.name))
                continue;
            done.insert(p.name);
            if (contact.photo == before->photo) {
                out += linesNamed(originals, p.name);
            } else {
                CAbonne photoOnly;
                photoOnly.name = contact.name;
                photoOnly.photo = contact.photo;
                out += linesNamed(properties(writer.card(photoOnly, uid)), "PHOTO");
                differs = true;
            }
            continue;
        }
        if (multiValued(p.name)) {
            const QByteArray form = writtenForm(p, writer, reader);
            if (form.isEmpty()) {
                out.append(p.line); // nothing the program reads: nothing it could have changed
                continue;
            }
            QList<bool>& taken = used[p.name];
            qsizetype k = 0;
            bool kept = false;
            for (const Property& m : mine) {
                if (m.name != p.name)
                    continue;
                if (taken.size() <= k)
                    taken.resize(k + 1, false);
                if (!taken[k] && comparable(m) == form) {
                    taken[k] = true;
                    kept = true;
                    break;
                }
                ++k;
            }
            if (kept)
                out.append(p.line);
            else
                differs = true;
            // After the last original line of the name come the contact's new ones.
            bool last = true;
            for (qsizetype j = i + 1; j < originals.size() && last; ++j)
                last = originals[j].name != p.name;
            if (last) {
                done.insert(p.name);
                const qsizetype count = out.size();
                appendMine(p.name, &taken);
                differs = differs || out.size() != count;
            }
            continue;
        }
        out.append(p.line);
    }
    // What the original did not have at all: the contact's lines, when they say something the
    // original does not (the writer's fixed lines, such as X-MOZILLA-HTML, are not news).
    for (const Property& p : mine) {
        if (done.contains(p.name) || (!singleValued(p.name) && !multiValued(p.name)))
            continue;
        done.insert(p.name);
        if (linesNamed(mine, p.name) != linesNamed(theirs, p.name)) {
            appendMine(p.name, nullptr);
            differs = true;
        }
    }
    if (!done.contains("PHOTO") && !contact.photo.isEmpty()) {
        CAbonne photoOnly;
        photoOnly.name = contact.name;
        photoOnly.photo = contact.photo;
        out += linesNamed(properties(writer.card(photoOnly, uid)), "PHOTO");
        differs = true;
    }

    // The original's version: a 4.0 card stays a 4.0 card.
    {
        const QByteArray upper = VcardReader::upperAscii(original.first(std::min<qsizetype>(original.size(), 200)));
        const qsizetype at = upper.indexOf("\nVERSION:");
        if (at >= 0) {
            const qsizetype end = upper.indexOf('\n', at + 1);
            version = original.sliced(at + 9, (end < 0 ? upper.size() : end) - at - 9).toByteArray().trimmed();
        }
    }
    if (changed)
        *changed = differs;
    QByteArray card = "BEGIN:VCARD\r\nVERSION:" + version + "\r\n";
    for (const QByteArray& line : std::as_const(out))
        card += Vcard30Writer::fold(line);
    card += "END:VCARD\r\n";
    return card;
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
    if (!card.photo.isEmpty())
        local.photo = card.photo;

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

bool mergeCard(CAbonne& local, const CAbonne& card, const QString& civility, const DuplicateFinder* same)
{
    const auto phoneKey = [same](const CTelephone& phone) {
        return same ? same->phoneKey().international(phone) : QString();
    };
    const auto samePerson = [&phoneKey](const CTelephone& a, const CTelephone& b) {
        if (samePhone(a, b))
            return true;
        const QString ka = phoneKey(a);
        const QString kb = phoneKey(b);
        if (ka.isEmpty() || kb.isEmpty())
            return false;
        if (ka == kb)
            return true;
        // One of them written without its country: the same last digits.
        const bool placed = ka.startsWith(u'+') && kb.startsWith(u'+');
        return !placed && !PhoneKey::tail(ka).isEmpty() && PhoneKey::tail(ka) == PhoneKey::tail(kb);
    };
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
    if (local.photo.isEmpty() && !card.photo.isEmpty()) {
        local.photo = card.photo;
        changed = true;
    }
    if (!birthOf(local) && birthOf(card)) {
        local.dates.append(*birthOf(card));
        changed = true;
    }
    for (const CTelephone& phone : card.phones) {
        if (phone.type > CTelephone::Server)
            continue;
        const bool known = std::any_of(local.phones.cbegin(), local.phones.cend(),
                                       [&phone, &samePerson](const CTelephone& p) { return samePerson(p, phone); });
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
