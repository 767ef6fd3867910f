#include "search/ContactSearch.h"

#include "data/CAbonne.h"
#include "data/ContactDocument.h"

namespace {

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
    if (haystack.size() < n)
        return false;
    const char16_t first = needle[0].unicode();
    const qsizetype last = haystack.size() - n;
    for (qsizetype i = 0; i <= last; ++i) {
        if (upper(haystack[i].unicode()) != first)
            continue;
        qsizetype j = 1;
        while (j < n && upper(haystack[i + j].unicode()) == needle[j].unicode())
            ++j;
        if (j == n)
            return true;
    }
    return false;
}

bool textHit(const CAbonne& c, QStringView needle, int groups, const ContactSearch::Context& context)
{
    const auto hit = [&](QStringView text) { return containsUpper(text, needle); };
    const auto countryHit = [&](qint32 id) {
        return id != 0 && context.countryName && hit(context.countryName(id));
    };

    if (groups & SearchCriterion::ContactGroup) {
        if (hit(c.name) || hit(c.firstName) || hit(c.annotation) || hit(c.profession) || hit(c.company)
            || hit(c.service) || hit(c.notes) || hit(c.dossier))
            return true;
        if (!c.defaultPhoto.isEmpty()
            && hit(context.photoDisplayName ? context.photoDisplayName(c.defaultPhoto) : c.defaultPhoto))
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

bool dateHit(const CAbonne& c, const SearchCriterion& criterion)
{
    const DateNumber given = criterion.date;
    for (const CDateNaissance& d : c.dates) {
        if (d.date == 0)
            continue;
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
    for (CAbonne& contact : document.contacts)
        contact.searchMark = 0;
    for (int index : listedContacts) {
        if (index >= 0 && index < document.contacts.size())
            document.contacts[index].searchMark = 1;
    }
}

void ContactSearch::reset(ContactDocument& document)
{
    for (CAbonne& contact : document.contacts)
        contact.searchMark = 1;
}

bool ContactSearch::matches(const CAbonne& contact, const SearchCriterion& criterion, const Context& context)
{
    switch (criterion.kind) {
    case SearchCriterion::Contains: return textHit(contact, criterion.text, criterion.groups, context);
    case SearchCriterion::DoesNotContain: return !textHit(contact, criterion.text, criterion.groups, context);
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

int ContactSearch::refine(ContactDocument& document, const SearchCriterion& criterion, const Context& context)
{
    SearchCriterion prepared = criterion;
    if (prepared.isTextCriterion()) {
        if (prepared.text.isEmpty())
            return static_cast<int>(marked(document).size());
        prepared.text = upperAscii(prepared.text);
    } else if (prepared.isDateCriterion() && prepared.date == 0) {
        return static_cast<int>(marked(document).size());
    }
    int count = 0;
    for (CAbonne& contact : document.contacts) {
        if (contact.searchMark == 0)
            continue;
        contact.searchMark = matches(contact, prepared, context) ? 1 : 0;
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
