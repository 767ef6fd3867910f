#pragma once

#include "search/SearchCriterion.h"

#include <QList>
#include <functional>

class CAbonne;
class ContactDocument;

// The search: a sequence of refinements of the set of contacts that carry the search mark.
// Criteria combine by AND from one refinement to the next; reset starts again from every contact.
class ContactSearch
{
public:
    // What the search needs from outside the document: the display name of a country (by id)
    // and of a default photo (by base name, through the "Images" section of the language file).
    struct Context
    {
        std::function<QString(qint32)> countryName;
        std::function<QString(const QString&)> photoDisplayName;
    };

    // Opening the search: only the contacts listed at that moment (array indices) are marked.
    static void start(ContactDocument& document, const QList<int>& listedContacts);
    // "R.A.Z.": every contact of the file is marked again.
    static void reset(ContactDocument& document);
    // Tests every marked contact and keeps the mark of those that pass; unmarked contacts stay
    // unmarked. A criterion with an empty text or a date of 0 changes nothing. Returns the number
    // of marked contacts afterwards.
    static int refine(ContactDocument& document, const SearchCriterion& criterion, const Context& context = {});
    // Array indices of the marked contacts, in array order.
    static QList<int> marked(const ContactDocument& document);

    // The test itself, for one contact; the text must already be upper-cased (upperAscii).
    static bool matches(const CAbonne& contact, const SearchCriterion& criterion, const Context& context = {});
    // Upper case for the letters a to z only; accented letters and other characters stay.
    static QString upperAscii(const QString& text);
};
