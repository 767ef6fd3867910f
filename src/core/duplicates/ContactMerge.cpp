/*
 * Joins pairs of contacts and can take the joining back. merged builds the joined contact on a
 * copy, using one equality test per kind of item and takeMissing to combine the lists; merge puts
 * that copy into the document and removes the other contact. mergeAll repeats this while
 * translating indices that shift with each removal, and undo restores the document from a Record.
 * A refusal is found before the merge in question touches the document, but merges that mergeAll
 * finished earlier stay done.
 */
#include "duplicates/ContactMerge.h"

#include "data/ContactDocument.h"
#include "data/Limits.h"
#include "duplicates/DossierMerge.h"
#include "duplicates/DuplicateFinder.h"

#include <algorithm>

namespace {

// A phone is held when the kept contact has one that composes to the same international form;
// command lines and numbers without digits are compared as written.
bool samePhone(const CTelephone& a, const CTelephone& b, const PhoneKey& keys)
{
    const QString ka = keys.international(a);
    const QString kb = keys.international(b);
    // One key is enough to let the keys decide, so a number that has an international form never
    // equals one that has none.
    if (!ka.isEmpty() || !kb.isEmpty())
        return ka == kb;
    return a.type == b.type && a.number.trimmed() == b.number.trimmed() && a.zone.trimmed() == b.zone.trimmed();
}

QString webKey(const QString& url)
{
    // Case is folded first so that a scheme in capitals is recognised as well. At most one scheme
    // is cut, then all closing slashes: "Host/A//" gives "host/a".
    QString key = url.trimmed().toCaseFolded();
    for (const auto scheme : {QLatin1StringView("https://"), QLatin1StringView("http://")}) {
        if (key.startsWith(scheme)) {
            key = key.mid(scheme.size());
            break;
        }
    }
    while (key.endsWith(u'/'))
        key.chop(1);
    return key;
}

bool sameAddress(const CAdresse& a, const CAdresse& b, const DuplicateFinder& keys)
{
    if (a.isPostal() != b.isPostal())
        return false;
    if (a.isPostal()) {
        // With a key, the first line is not compared, so one place under two addressee lines
        // counts as held. Without a key, text and first line must both match exactly.
        const QByteArray ka = keys.postalKey(a.text, a.countryId);
        return ka.isEmpty() ? a.text == b.text && a.firstLine == b.firstLine
                            : ka == keys.postalKey(b.text, b.countryId);
    }
    if (a.type != b.type)
        return false;
    if (a.type == CAdresse::Email) {
        const QString ka = DuplicateFinder::emailKey(a.text);
        // As with postal addresses, an address that yields no key is compared as written, here
        // without its outer spaces.
        return ka.isEmpty() ? a.text.trimmed() == b.text.trimmed() : ka == DuplicateFinder::emailKey(b.text);
    }
    return webKey(a.text) == webKey(b.text);
}

// The annotation takes no part, so a date that differs in nothing else is held, and its annotation
// can still fill an empty one.
bool sameDate(const CDateNaissance& a, const CDateNaissance& b)
{
    return a.type == b.type && a.date == b.date;
}

bool sameAlarm(const CAlarme& a, const CAlarme& b, const NameKey& names)
{
    return a.date == b.date && (a.reason == b.reason || names.primary(a.reason) == names.primary(b.reason));
}

bool sameKey(const CSecurite& a, const CSecurite& b, const NameKey& names)
{
    // The secret must match exactly: two keys with one title but different secrets are both kept.
    return a.secret == b.secret && (a.title == b.title || names.primary(a.title) == names.primary(b.title));
}

// Notes are plain text whatever they start with.
QString joinNotes(const QString& kept, const QString& other)
{
    if (other.isEmpty() || other == kept)
        return kept;
    if (kept.isEmpty())
        return other;
    // A break is added just where the kept text does not end with one: "a" and "b" give "a\r\nb",
    // while "a\n" and "b" give "a\nb".
    const bool breakNeeded = !kept.endsWith(u'\n') && !kept.endsWith(u'\r');
    return kept + (breakNeeded ? QStringLiteral("\r\n") : QString()) + other;
}

void fillEmpty(QString& kept, const QString& other)
{
    // Text made of spaces counts as empty on both sides, so it is replaced when it stands in the
    // kept field and not taken over when it stands in the other.
    if (kept.trimmed().isEmpty() && !other.trimmed().isEmpty())
        kept = other;
}

// The other's items that the kept list does not hold are appended in their order; an item it
// holds lends the kept one what the kept one leaves empty.
template <typename Item, typename Same, typename Complete>
void takeMissing(QList<Item>& kept, const QList<Item>& other, Same same, Complete complete)
{
    // The search below also covers items appended in this call, so two equal items of the other
    // list come in once. Indices from ownCount on are those newcomers and are not completed: with
    // one own item, the first newcomer sits at index 1.
    const qsizetype ownCount = kept.size();
    for (const Item& item : other) {
        bool held = false;
        for (qsizetype i = 0; i < kept.size(); ++i) {
            if (same(kept[i], item)) {
                if (i < ownCount)
                    complete(kept[i], item);
                held = true;
                break;
            }
        }
        if (!held)
            kept.append(item);
    }
}

} // namespace

namespace ContactMerge {

int messageId(Result result)
{
    switch (result) {
    case Result::Ok: return 0;
    case Result::BadIndex:
    case Result::SameContact: return 20610;
    case Result::TooManyPhones: return 1046;
    case Result::TooManyAddresses: return 1049;
    case Result::TooManyKeys: return 1043;
    }
    return 0;
}

Result merged(const CAbonne& kept, const CAbonne& other, const DuplicateFinder& keys, CAbonne& result)
{
    CAbonne m = kept;
    // Each pair points into the copy m and into other, so the kept contact itself is not written.
    // Name and first name are left out on purpose of the caller: merge relies on them staying the
    // same to keep the sort order.
    for (auto [mine, theirs] : {std::pair{&m.civility, &other.civility}, std::pair{&m.annotation, &other.annotation},
                                std::pair{&m.profession, &other.profession}, std::pair{&m.company, &other.company},
                                std::pair{&m.service, &other.service},
                                std::pair{&m.defaultPhoto, &other.defaultPhoto}})
        fillEmpty(*mine, *theirs);
    m.notes = joinNotes(kept.notes, other.notes);
    m.dossier = DossierMerge::append(kept.dossier, other.dossier);
    if (m.photo.isEmpty())
        m.photo = other.photo;
    if (m.voice.isEmpty())
        m.voice = other.voice;
    // The lists are bits, so the result belongs to each list that either contact was in.
    m.listsMask |= other.listsMask;

    takeMissing(m.phones, other.phones,
                [&](const CTelephone& a, const CTelephone& b) { return samePhone(a, b, keys.phoneKey()); },
                [](CTelephone& a, const CTelephone& b) { fillEmpty(a.annotation, b.annotation); });
    takeMissing(m.addresses, other.addresses,
                [&](const CAdresse& a, const CAdresse& b) { return sameAddress(a, b, keys); },
                [](CAdresse& a, const CAdresse& b) {
                    fillEmpty(a.annotation, b.annotation);
                    if (a.isPostal())
                        fillEmpty(a.firstLine, b.firstLine);
                });
    takeMissing(m.dates, other.dates, sameDate,
                [](CDateNaissance& a, const CDateNaissance& b) { fillEmpty(a.annotation, b.annotation); });
    takeMissing(m.alarms, other.alarms,
                [&](const CAlarme& a, const CAlarme& b) { return sameAlarm(a, b, keys.nameKey()); },
                [](CAlarme&, const CAlarme&) {});
    takeMissing(m.keys, other.keys,
                [&](const CSecurite& a, const CSecurite& b) { return sameKey(a, b, keys.nameKey()); },
                [](CSecurite&, const CSecurite&) {});

    // The limits are tested on the combined lists, because items held by both count once. result
    // is assigned after the last test, so a refusal leaves it untouched. When several limits are
    // exceeded, phones are reported first, then addresses, then keys.
    if (m.phones.size() > Limits::MaxPhones)
        return Result::TooManyPhones;
    if (m.addresses.size() > Limits::MaxAddresses)
        return Result::TooManyAddresses;
    if (m.keys.size() > Limits::MaxKeys)
        return Result::TooManyKeys;
    result = std::move(m);
    return Result::Ok;
}

Result merge(ContactDocument& document, int keep, int other, const DuplicateFinder& keys, Record* record)
{
    const int count = int(document.contacts.size());
    if (keep < 0 || keep >= count || other < 0 || other >= count)
        return Result::BadIndex;
    if (keep == other)
        return Result::SameContact;
    CAbonne result;
    const Result r = merged(document.contacts[keep], document.contacts[other], keys, result);
    if (r != Result::Ok)
        return r;
    Record rec;
    rec.keptIndex = keep;
    rec.otherIndex = other;
    // Both contacts are copied before the lines below overwrite one and remove the other; undo has
    // no other source for them.
    rec.kept = document.contacts[keep];
    rec.other = document.contacts[other];
    // The kept contact keeps its name, so it keeps its place in the sorted array.
    document.contacts[keep] = result;
    // The kept contact is written before the removal, while keep is still its index.
    document.contacts.removeAt(other);
    // Removing a contact in front of the kept one moves it down by one: keep 5 and other 2 give 4,
    // keep 2 and other 5 give 2.
    rec.mergedIndex = other < keep ? keep - 1 : keep;
    rec.merged = std::move(result);
    document.modified = true;
    if (record != nullptr)
        *record = std::move(rec);
    return Result::Ok;
}

Outcome mergeAll(ContactDocument& document, const QList<std::pair<int, int>>& keepOther, const DuplicateFinder& keys)
{
    Outcome outcome;
    QList<int> removed; // original indices, ascending
    // Gives the present index of a contact from its original one, or -1 when it has been merged
    // away. With 2 and 5 removed, 7 becomes 7 - 2 = 5, 3 becomes 2, and 5 gives -1.
    const auto current = [&](int original) {
        if (std::binary_search(removed.cbegin(), removed.cend(), original))
            return -1;
        return original - int(std::lower_bound(removed.cbegin(), removed.cend(), original) - removed.cbegin());
    };
    for (const auto& [keep, other] : keepOther) {
        const int k = current(keep);
        const int o = current(other);
        // A pair naming a contact that an earlier pair used up stops here: after (1, 2), the pair
        // (2, 3) is refused. The records collected so far still allow the finished merges to be
        // undone.
        if (k < 0 || o < 0) {
            outcome.result = Result::BadIndex;
            break;
        }
        Record record;
        const Result r = merge(document, k, o, keys, &record);
        if (r != Result::Ok) {
            outcome.result = r;
            break;
        }
        // The original index is stored, not the present one in o, and at its sorted place, since
        // current searches this list by bisection.
        removed.insert(std::lower_bound(removed.begin(), removed.end(), other), other);
        outcome.records.append(std::move(record));
    }
    return outcome;
}

bool undo(ContactDocument& document, const Record& record)
{
    int index = record.mergedIndex;
    // The recorded index is trusted only when the contact there still equals the merged one;
    // otherwise the whole document is searched for it.
    if (index < 0 || index >= document.contacts.size() || !(document.contacts[index] == record.merged)) {
        const auto it = std::find(document.contacts.cbegin(), document.contacts.cend(), record.merged);
        if (it == document.contacts.cend())
            return false;
        index = int(it - document.contacts.cbegin());
        document.replaceContact(index, record.kept);
        document.insertContact(record.other);
        document.modified = true;
        return true;
    }
    document.contacts[index] = record.kept;
    // The insertion reverses the removal and moves the kept contact back as well: with keep 5 and
    // other 2 it stands at 4, and inserting at 2 pushes it to 5. The bounds keep the index valid
    // when the document has become shorter.
    document.contacts.insert(qBound(0, record.otherIndex, int(document.contacts.size())), record.other);
    document.modified = true;
    return true;
}

} // namespace ContactMerge
