#pragma once

#include "duplicates/NameKey.h"
#include "duplicates/PhoneKey.h"

#include <QList>
#include <QString>

#include <utility>

class CAbonne;
class CountryTable;

// Why two contacts look like one person.
struct DuplicateReason
{
    enum Kind {
        SameName,     // name and first name equal under the name comparison
        SamePhone,    // one number in the same international form
        SimilarPhone, // the same last digits, a number written without its country
        SameEmail,    // one e-mail address, case ignored
        SameAddress   // one postal address under the name comparison
    };
    Kind kind = SameName;
    QString detail; // the number or address as the first contact writes it

    // The French line shown to the user, from the string table.
    QString text() const;
    bool operator==(const DuplicateReason&) const = default;
};

// Two contacts, by their indices in the contact array (first < second), and every reason.
struct DuplicatePair
{
    int first = -1;
    int second = -1;
    QList<DuplicateReason> reasons;

    bool has(DuplicateReason::Kind kind) const;
    // The reasons on one line, separated by "; ".
    QString reasonText() const;
};

// Contacts joined by proposed pairs: a person imported three times is one group of three.
struct DuplicateGroup
{
    QList<int> contacts; // ascending
    QList<DuplicatePair> pairs;
    // The contact that holds the most: the one a merge keeps unless the user picks another.
    int suggestedKeep = -1;
};

// Proposes pairs of contacts that are probably one person: same name and first name with a
// phone (or its last digits), an e-mail or a postal address in common; or, whatever the names,
// the same phone or the same e-mail. Contacts are only compared within blocks that share a key,
// so a full file is searched in about linear time rather than over every pair.
class DuplicateFinder
{
public:
    DuplicateFinder(const CountryTable& countries, qint32 homeCountryId);

    // A phone or e-mail shared by more contacts than this (a switchboard, a family's home
    // number, an office address) is not by itself a sign of duplicates; with the same name it
    // still is.
    static constexpr int SharedDetailLimit = 8;
    // A block of one name and one detail larger than this is left out: it would cost more than
    // it could tell.
    static constexpr int NamedBlockLimit = 64;

    QList<DuplicatePair> findPairs(const QList<CAbonne>& contacts) const;
    static QList<DuplicateGroup> groups(const QList<DuplicatePair>& pairs, const QList<CAbonne>& contacts);

    // Every reason two contacts share; proposed() says whether they make a proposal.
    QList<DuplicateReason> compare(const CAbonne& a, const CAbonne& b) const;
    static bool proposed(const QList<DuplicateReason>& reasons);

    // The comparisons of details, shared with the merge so that "the same number" means the
    // same thing in both.
    const PhoneKey& phoneKey() const { return m_phones; }
    const NameKey& nameKey() const { return m_names; }
    // An e-mail address without "mailto:", spaces and case; empty when it holds no "@".
    static QString emailKey(const QString& address);
    // A postal address under the name comparison, its lines joined, with its country.
    QByteArray postalKey(const QString& text, qint32 countryId) const;

    struct Keys
    {
        QList<QByteArray> names;
        QList<std::pair<QString, QString>> phones; // key, the number as written
        QList<std::pair<QString, QString>> emails;
        QList<std::pair<QByteArray, QString>> addresses;
    };
    Keys keysOf(const CAbonne& contact) const;
    static QList<DuplicateReason> compareKeys(const Keys& a, const Keys& b);

private:
    NameKey m_names;
    PhoneKey m_phones;
};
