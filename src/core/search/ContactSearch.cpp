/*
 * Keeps the state of a search in the contacts themselves, as a mark of 0 or 1. Opening or
 * resetting the search sets the marks, and each refinement clears those of contacts that fail one
 * criterion, so results can only shrink until the marks are set again. A criterion is handed to a
 * text, date or list test according to its kind. Text is compared without regard to case for a to
 * z only, with the needle upper-cased once beforehand and the contact's text during the
 * comparison.
 */
#include "search/ContactSearch.h"

#include "data/CAbonne.h"
#include "data/ContactDocument.h"

#include <QHash>

namespace {

// Needle and haystack must both be folded by this rule. An accented letter is left alone, so "é"
// does not find "É".
inline char16_t upper(char16_t c)
{
    return (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - 32) : c;
}

// Substring test against a needle already in upper case, upper-casing the haystack on the fly
// so that a search over 20000 contacts allocates nothing.
bool containsUpper(QStringView haystack, QStringView needle)
{
    const qsizetype n = needle.size();
    if (n == 0)
        return true;
    // Last position where the needle still fits; negative when it is longer than the haystack.
    // "MAI" in "Lemaire" gives 7 - 3 = 4, and the match is found at 2.
    const qsizetype last = haystack.size() - n;
    if (last < 0)
        return false;
    const char16_t* h = haystack.utf16();
    const char16_t* p = needle.utf16();
    const char16_t first = p[0];
    // For a letter, clearing bit 5 maps exactly its two cases onto the capital.
    const char16_t mask = (first >= u'A' && first <= u'Z') ? char16_t(0xFFDF) : char16_t(0xFFFF);
    for (qsizetype i = 0; i <= last; ++i) {
        // Cheap test of the first character, which rejects most positions: 'm' (0x6D) becomes 'M'
        // (0x4D). A needle starting with a digit or sign is compared unmasked, since clearing the
        // bit would alter it.
        if ((h[i] & mask) != first)
            continue;
        qsizetype j = 1;
        while (j < n && upper(h[i + j]) == p[j])
            ++j;
        if (j == n)
            return true;
    }
    return false;
}

// Country and default-photo names repeat across contacts: each is looked up and tested once
// per refinement.
struct NameHits
{
    const ContactSearch::Context& context;
    // A view of the criterion's text, which must outlive this object. The stored answers hold for
    // this needle alone, so a new criterion needs a new NameHits.
    QStringView needle;
    QHash<qint32, bool> countries;
    QHash<QString, bool> photos;

    // Without a lookup function no country matches, as the id alone offers no text to search.
    bool country(qint32 id)
    {
        if (id == 0 || !context.countryName)
            return false;
        auto it = countries.constFind(id);
        if (it == countries.cend())
            it = countries.insert(id, containsUpper(context.countryName(id), needle));
        return it.value();
    }

    bool photo(const QString& base)
    {
        if (base.isEmpty())
            return false;
        auto it = photos.constFind(base);
        // Unlike a country, a photo without a lookup function is still tested, by its base name.
        if (it == photos.cend())
            it = photos.insert(base, containsUpper(context.photoDisplayName ? context.photoDisplayName(base) : base, needle));
        return it.value();
    }
};

// Tests the chosen groups in turn and returns at the first hit. With no group chosen nothing is
// found, so DoesNotContain then accepts every contact.
bool textHit(const CAbonne& c, QStringView needle, int groups, NameHits& names)
{
    const auto hit = [&](QStringView text) { return containsUpper(text, needle); };
    const auto countryHit = [&](qint32 id) { return names.country(id); };

    if (groups & SearchCriterion::ContactGroup) {
        if (hit(c.name) || hit(c.firstName) || hit(c.annotation) || hit(c.profession) || hit(c.company)
            || hit(c.service) || hit(c.notes) || hit(c.dossier))
            return true;
        if (names.photo(c.defaultPhoto))
            return true;
        for (const CDateNaissance& d : c.dates) {
            if (hit(d.annotation))
                return true;
        }
        for (const CAlarme& a : c.alarms) {
            if (hit(a.reason))
                return true;
        }
    }
    if (groups & SearchCriterion::AddressGroup) {
        for (const CAdresse& a : c.addresses) {
            if (hit(a.firstLine) || hit(a.text) || countryHit(a.countryId) || hit(a.annotation)
                || hit(a.envelopeFormat))
                return true;
        }
    }
    if (groups & SearchCriterion::PhoneGroup) {
        for (const CTelephone& t : c.phones) {
            if (hit(t.number) || countryHit(t.countryId) || hit(t.zone) || hit(t.annotation))
                return true;
        }
    }
    if (groups & SearchCriterion::KeyGroup) {
        for (const CSecurite& k : c.keys) {
            if (hit(k.secret) || hit(k.title))
                return true;
        }
    }
    return false;
}

// One matching date is enough. A contact with full dates in 1960 and 1990 therefore passes both
// "before" and "after" for a day in 1970. The comparisons rely on a later day having a larger
// DateNumber.
bool dateHit(const CAbonne& c, const SearchCriterion& criterion)
{
    const DateNumber given = criterion.date;
    for (const CDateNaissance& d : c.dates) {
        if (d.date == 0)
            continue;
        // The other types take part only in the day and month comparison, not in before, equal or
        // after.
        const bool fullDate = d.type == CDateNaissance::Birth || d.type == CDateNaissance::OtherDate;
        switch (criterion.kind) {
        case SearchCriterion::DateBefore:
            if (fullDate && d.date < given)
                return true;
            break;
        case SearchCriterion::DateEqual:
            if (fullDate && d.date == given)
                return true;
            break;
        case SearchCriterion::DateAfter:
            if (fullDate && d.date > given)
                return true;
            break;
        case SearchCriterion::SameDayAndMonth:
            if (Dates::day(d.date) == Dates::day(given) && Dates::month(d.date) == Dates::month(given))
                return true;
            break;
        default:
            break;
        }
    }
    return false;
}

bool listHit(const CAbonne& c, const SearchCriterion& criterion)
{
    // With lists 0110 and mask 0011 the common part is 0010: InAll fails, InAny passes, NotIn
    // fails. With an empty mask InAll and NotIn pass for everyone and InAny for no one.
    const quint64 mask = criterion.listMask;
    switch (criterion.kind) {
    case SearchCriterion::InAll: return (c.listsMask & mask) == mask;
    case SearchCriterion::InAny: return (c.listsMask & mask) != 0;
    case SearchCriterion::NotIn: return (c.listsMask & mask) == 0;
    default: return false;
    }
}

} // namespace

QString ContactSearch::upperAscii(const QString& text)
{
    QString result = text;
    for (QChar& ch : result)
        ch = QChar(upper(ch.unicode()));
    return result;
}

void ContactSearch::start(ContactDocument& document, const QList<int>& listedContacts)
{
    // Marks left from an earlier search must go first, since the loop below only sets them.
    for (CAbonne& contact : document.contacts)
        contact.searchMark = 0;
    for (int index : listedContacts) {
        // Indices outside the array are skipped, and a repeated one does no harm.
        if (index >= 0 && index < document.contacts.size())
            document.contacts[index].searchMark = 1;
    }
}

void ContactSearch::reset(ContactDocument& document)
{
    for (CAbonne& contact : document.contacts)
        contact.searchMark = 1;
}

namespace {

bool matchesWith(const CAbonne& contact, const SearchCriterion& criterion, NameHits& names)
{
    switch (criterion.kind) {
    case SearchCriterion::Contains: return textHit(contact, criterion.text, criterion.groups, names);
    // The exact opposite of Contains: a hit in any one chosen group rules the contact out.
    case SearchCriterion::DoesNotContain: return !textHit(contact, criterion.text, criterion.groups, names);
    case SearchCriterion::DateBefore:
    case SearchCriterion::DateEqual:
    case SearchCriterion::DateAfter:
    case SearchCriterion::SameDayAndMonth: return dateHit(contact, criterion);
    case SearchCriterion::InAll:
    case SearchCriterion::InAny:
    case SearchCriterion::NotIn: return listHit(contact, criterion);
    }
    return false;
}

} // namespace

// The name answers last for this one call, so testing many contacts through here looks the same
// names up again; refine shares them. A needle left in lower case would miss matches, because only
// the haystack is folded.
bool ContactSearch::matches(const CAbonne& contact, const SearchCriterion& criterion, const Context& context)
{
    NameHits names{context, criterion.text, {}, {}};
    return matchesWith(contact, criterion, names);
}

int ContactSearch::refine(ContactDocument& document, const SearchCriterion& criterion, const Context& context)
{
    SearchCriterion prepared = criterion;
    if (prepared.isTextCriterion()) {
        // An empty needle is found in any text, so going on would let DoesNotContain clear marks
        // instead of leaving them alone.
        if (prepared.text.isEmpty())
            return static_cast<int>(marked(document).size());
        prepared.text = upperAscii(prepared.text);
    } else if (prepared.isDateCriterion() && prepared.date == 0) {
        return static_cast<int>(marked(document).size());
    }
    // Must follow the upper-casing, because NameHits keeps a view of prepared.text and not a copy.
    // List criteria also come through here, even with an empty mask.
    NameHits names{context, prepared.text, {}, {}};
    int count = 0;
    for (CAbonne& contact : document.contacts) {
        if (contact.searchMark == 0)
            continue;
        contact.searchMark = matchesWith(contact, prepared, names) ? 1 : 0;
        // Marks are exactly 0 or 1, so their sum is the number of contacts left.
        count += contact.searchMark;
    }
    return count;
}

QList<int> ContactSearch::marked(const ContactDocument& document)
{
    QList<int> result;
    for (qsizetype i = 0; i < document.contacts.size(); ++i) {
        if (document.contacts[i].searchMark != 0)
            result.append(static_cast<int>(i));
    }
    return result;
}
