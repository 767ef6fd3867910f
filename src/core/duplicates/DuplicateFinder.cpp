/*
 * Finds contacts that are probably one person and gathers them into groups. keysOf turns a contact
 * into comparable keys for its names, phones, e-mails and postal addresses, each detail kept
 * beside the text as written. findPairs computes these keys once per contact, puts contacts with a
 * common key into blocks, draws candidate pairs from the blocks and lets compareKeys and proposed
 * decide on each pair. groups then joins pairs that share a contact and suggests which contact to
 * keep. Contacts are known by their index, so groups needs the same list in the same order as
 * findPairs.
 */
#include "duplicates/DuplicateFinder.h"

#include "app/StringTable.h"
#include "data/CAbonne.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <numeric>

namespace {

// Packs two indices so that (5, 2) and (2, 5) give one id and a set holds the pair once. The
// smaller index sits in the high half, so sorted ids run by first contact, then by second. Indices
// must not be negative.
quint64 pairId(int a, int b)
{
    if (a > b)
        std::swap(a, b);
    return (quint64(quint32(a)) << 32) | quint32(b);
}

template <typename Key>
bool containsKey(const QList<std::pair<Key, QString>>& list, const Key& key)
{
    return std::any_of(list.cbegin(), list.cend(), [&](const auto& entry) { return entry.first == key; });
}

// An empty key is dropped, otherwise two contacts without a usable detail would match on it. When
// a contact holds one key twice, the text of its first entry stays.
template <typename Key>
void appendUnique(QList<std::pair<Key, QString>>& list, Key key, const QString& text)
{
    if (!key.isEmpty() && !containsKey(list, key))
        list.append({std::move(key), text});
}

QString firstLine(const QString& text)
{
    qsizetype end = 0;
    while (end < text.size() && text[end] != u'\r' && text[end] != u'\n')
        ++end;
    return text.left(end).trimmed();
}

// How much a contact holds: the one that holds the most is the natural one to keep.
int weight(const CAbonne& c)
{
    // Every list entry counts one, and so does each filled field, photo or voice below: two
    // phones, one address and a note weigh 4.
    int w = int(c.phones.size() + c.addresses.size() + c.dates.size() + c.alarms.size() + c.keys.size());
    for (const QString* field : {&c.civility, &c.annotation, &c.profession, &c.company, &c.service,
                                 &c.notes, &c.dossier, &c.defaultPhoto}) {
        if (!field->isEmpty())
            ++w;
    }
    if (!c.photo.isEmpty())
        ++w;
    if (!c.voice.isEmpty())
        ++w;
    return w;
}

} // namespace

QString DuplicateReason::text() const
{
    switch (kind) {
    case SameName: return StringTable::text(20600);
    case SamePhone: return StringTable::text(20601).arg(detail);
    case SimilarPhone: return StringTable::text(20602).arg(detail);
    case SameEmail: return StringTable::text(20603).arg(detail);
    case SameAddress: return StringTable::text(20604).arg(detail);
    }
    return {};
}

bool DuplicatePair::has(DuplicateReason::Kind kind) const
{
    return std::any_of(reasons.cbegin(), reasons.cend(), [&](const DuplicateReason& r) { return r.kind == kind; });
}

QString DuplicatePair::reasonText() const
{
    QStringList lines;
    for (const DuplicateReason& r : reasons)
        lines.append(r.text());
    return lines.join(QLatin1StringView("; "));
}

DuplicateFinder::DuplicateFinder(const CountryTable& countries, qint32 homeCountryId)
    : m_phones(countries, homeCountryId)
{
}

QString DuplicateFinder::emailKey(const QString& address)
{
    QString key = address.trimmed();
    if (key.startsWith(QLatin1StringView("mailto:"), Qt::CaseInsensitive))
        key = key.mid(7).trimmed();
    if (!key.contains(u'@'))
        return {};
    return key.toCaseFolded();
}

QByteArray DuplicateFinder::postalKey(const QString& text, qint32 countryId) const
{
    QByteArray key = m_names.primary(text);
    // The country is not added to an empty key, or all blank addresses of one country would be
    // equal.
    if (key.isEmpty())
        return key;
    return key + '\0' + QByteArray::number(countryId);
}

DuplicateFinder::Keys DuplicateFinder::keysOf(const CAbonne& contact) const
{
    Keys keys;
    if (!contact.name.trimmed().isEmpty() || !contact.firstName.trimmed().isEmpty()) {
        const QList<QByteArray> names = m_names.variants(contact.name);
        const QList<QByteArray> firsts = m_names.variants(contact.firstName);
        // Each spelling of the name is paired with each spelling of the first name: "Müller" has
        // two keys, so with "Anna" it gives two. The zero byte marks where the name ends, so that
        // letters cannot move between name and first name and still give the same key.
        for (const QByteArray& n : names) {
            for (const QByteArray& f : firsts) {
                QByteArray key = n + '\0' + f;
                if (!keys.names.contains(key))
                    keys.names.append(std::move(key));
            }
        }
        // Two empty parts leave the separator alone, a key of one byte. Kept, it would make all
        // such contacts namesakes.
        if (keys.names.size() == 1 && keys.names.first().size() == 1)
            keys.names.clear(); // nothing but spaces and punctuation
    }
    for (const CTelephone& phone : contact.phones) {
        QString key = m_phones.international(phone);
        // Entries with too few digits are left out, which also covers the empty key of a phone
        // that has no international form.
        if (PhoneKey::digitCount(key) >= PhoneKey::MinDigits)
            appendUnique(keys.phones, std::move(key), phone.number.trimmed());
    }
    for (const CAdresse& address : contact.addresses) {
        if (address.type == CAdresse::Email)
            appendUnique(keys.emails, emailKey(address.text), address.text.trimmed());
        else if (address.isPostal())
            appendUnique(keys.addresses, postalKey(address.text, address.countryId), firstLine(address.text));
    }
    return keys;
}

// The texts in the reasons come from a, so swapping the arguments can change the wording shown.
QList<DuplicateReason> DuplicateFinder::compareKeys(const Keys& a, const Keys& b)
{
    QList<DuplicateReason> reasons;
    const bool sameName = std::any_of(a.names.cbegin(), a.names.cend(),
                                      [&](const QByteArray& k) { return b.names.contains(k); });
    if (sameName)
        reasons.append(DuplicateReason{DuplicateReason::SameName, {}});
    // Several numbers of a may end in the same digits; each ending is reported as similar only
    // once.
    QSet<QString> similarTails;
    for (const auto& [key, text] : a.phones) {
        // An equal key is the stronger reason, so the number is not tested for a similar ending as
        // well.
        if (containsKey(b.phones, key)) {
            reasons.append(DuplicateReason{DuplicateReason::SamePhone, text});
            continue;
        }
        const QString tail = PhoneKey::tail(key);
        if (tail.isEmpty() || similarTails.contains(tail))
            continue;
        const bool similar = std::any_of(b.phones.cbegin(), b.phones.cend(),
                                         [&](const auto& other) { return PhoneKey::tail(other.first) == tail; });
        if (similar) {
            similarTails.insert(tail);
            reasons.append(DuplicateReason{DuplicateReason::SimilarPhone, text});
        }
    }
    for (const auto& [key, text] : a.emails) {
        if (containsKey(b.emails, key))
            reasons.append(DuplicateReason{DuplicateReason::SameEmail, text});
    }
    for (const auto& [key, text] : a.addresses) {
        if (containsKey(b.addresses, key))
            reasons.append(DuplicateReason{DuplicateReason::SameAddress, text});
    }
    return reasons;
}

QList<DuplicateReason> DuplicateFinder::compare(const CAbonne& a, const CAbonne& b) const
{
    return compareKeys(keysOf(a), keysOf(b));
}

// The same phone or e-mail is enough alone. A similar phone or the same postal address counts only
// with the same name, and the same name alone proposes nothing.
bool DuplicateFinder::proposed(const QList<DuplicateReason>& reasons)
{
    bool sameName = false;
    bool detail = false;
    for (const DuplicateReason& r : reasons) {
        if (r.kind == DuplicateReason::SamePhone || r.kind == DuplicateReason::SameEmail)
            return true;
        if (r.kind == DuplicateReason::SameName)
            sameName = true;
        else
            detail = true;
    }
    return sameName && detail;
}

QList<DuplicatePair> DuplicateFinder::findPairs(const QList<CAbonne>& contacts) const
{
    const int count = int(contacts.size());
    QList<Keys> keys;
    keys.reserve(count);
    for (const CAbonne& contact : contacts)
        keys.append(keysOf(contact));

    QSet<quint64> candidates;
    // A block of n contacts yields n(n-1)/2 pairs: 8 contacts give 28. A block over the limit
    // yields none, though its contacts may still meet in another block.
    const auto addBlock = [&](const QList<int>& members, int limit) {
        if (members.size() < 2 || members.size() > limit)
            return;
        for (qsizetype i = 0; i < members.size(); ++i) {
            for (qsizetype j = i + 1; j < members.size(); ++j)
                candidates.insert(pairId(members[i], members[j]));
        }
    };

    // Blocks of one detail, whatever the names.
    QHash<QString, QList<int>> byDetail;
    // The letter keeps phones and e-mails apart in the one table. keysOf has removed repeated
    // keys, so a contact enters each block once and the block size is a count of contacts.
    for (int i = 0; i < count; ++i) {
        for (const auto& phone : std::as_const(keys[i].phones))
            byDetail[u'P' + phone.first].append(i);
        for (const auto& email : std::as_const(keys[i].emails))
            byDetail[u'E' + email.first].append(i);
    }
    for (const QList<int>& block : std::as_const(byDetail))
        addBlock(block, SharedDetailLimit);
    byDetail.clear();

    // Blocks of one name with one detail: a shared number still counts between namesakes.
    QHash<QByteArray, QList<int>> byNamedDetail;
    for (int i = 0; i < count; ++i) {
        const Keys& k = keys[i];
        for (const QByteArray& name : k.names) {
            QSet<QByteArray> own; // one contact enters a block once
            for (const auto& phone : k.phones) {
                const QString tail = PhoneKey::tail(phone.first);
                // Namesakes are blocked on the last digits when the key has enough of them, so
                // that numbers written with and without the country meet here. A shorter number is
                // blocked on its whole key.
                own.insert(name + '\0' + (tail.isEmpty() ? 'P' + phone.first.toUtf8() : 'T' + tail.toUtf8()));
            }
            for (const auto& email : k.emails)
                own.insert(name + '\0' + 'E' + email.first.toUtf8());
            for (const auto& address : k.addresses)
                own.insert(name + '\0' + 'A' + address.first);
            for (const QByteArray& key : std::as_const(own))
                byNamedDetail[key].append(i);
        }
    }
    for (const QList<int>& block : std::as_const(byNamedDetail))
        addBlock(block, NamedBlockLimit);
    byNamedDetail.clear();

    // The set has no dependable order; sorting makes the result the same from run to run.
    QList<quint64> ordered(candidates.cbegin(), candidates.cend());
    std::sort(ordered.begin(), ordered.end());
    QList<DuplicatePair> pairs;
    for (const quint64 id : std::as_const(ordered)) {
        const int a = int(id >> 32);
        const int b = int(id & 0xFFFFFFFFu);
        // A block shows only one thing in common. The full comparison collects every reason for
        // the pair, including details whose own block was too large.
        QList<DuplicateReason> reasons = compareKeys(keys[a], keys[b]);
        if (proposed(reasons))
            pairs.append(DuplicatePair{a, b, std::move(reasons)});
    }
    return pairs;
}

QList<DuplicateGroup> DuplicateFinder::groups(const QList<DuplicatePair>& pairs, const QList<CAbonne>& contacts)
{
    // A union-find forest: a contact missing from the table is its own root. With pairs (0, 3) and
    // (3, 5), 3 is put under 0, then 5 under 0, and all three form one group.
    QHash<int, int> parent;
    const auto find = [&](int x) {
        int root = x;
        while (parent.value(root, root) != root)
            root = parent.value(root);
        while (parent.value(x, x) != root) { // path compression
            const int next = parent.value(x);
            parent.insert(x, root);
            x = next;
        }
        return root;
    };
    for (const DuplicatePair& pair : pairs) {
        const int ra = find(pair.first);
        const int rb = find(pair.second);
        // The smaller root becomes the parent, so a root is the lowest index of its group.
        if (ra != rb)
            parent.insert(std::max(ra, rb), std::min(ra, rb));
    }
    QHash<int, int> groupOfRoot;
    QList<DuplicateGroup> result;
    // The reference points into result and holds only until the next group is appended, so each
    // use must end before the next call.
    const auto groupOf = [&](int contact) -> DuplicateGroup& {
        const int root = find(contact);
        auto it = groupOfRoot.find(root);
        if (it == groupOfRoot.end()) {
            it = groupOfRoot.insert(root, int(result.size()));
            result.append(DuplicateGroup{});
        }
        return result[*it];
    };
    for (const DuplicatePair& pair : pairs) {
        DuplicateGroup& group = groupOf(pair.first);
        group.pairs.append(pair);
        for (const int c : {pair.first, pair.second}) {
            if (!group.contacts.contains(c))
                group.contacts.append(c);
        }
    }
    // Contacts are sorted first, and only a strictly greater weight replaces the current best, so
    // the lowest index wins a tie. An index outside the list weighs 0.
    for (DuplicateGroup& group : result) {
        std::sort(group.contacts.begin(), group.contacts.end());
        group.suggestedKeep = group.contacts.first();
        int best = -1;
        for (const int c : std::as_const(group.contacts)) {
            const int w = c >= 0 && c < contacts.size() ? weight(contacts[c]) : 0;
            if (w > best) {
                best = w;
                group.suggestedKeep = c;
            }
        }
    }
    // Groups share no contact, so their first contacts differ and the order is fully determined.
    std::sort(result.begin(), result.end(), [](const DuplicateGroup& x, const DuplicateGroup& y) {
        return x.contacts.first() < y.contacts.first();
    });
    return result;
}
