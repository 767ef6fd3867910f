#pragma once

#include "data/DateNumber.h"

#include <QString>

// One press of "Chercher": exactly one criterion, with the text, date or lists it needs.
struct SearchCriterion
{
    enum Kind {
        Contains,       // the text appears in one of the chosen groups
        DoesNotContain, // it appears in none of them
        DateBefore,     // a full date (types 0 and 2) lies before the date
        DateEqual,      // a full date equals it
        DateAfter,      // a full date lies after it
        SameDayAndMonth,// a date of any type has the same day and month
        InAll,          // member of every checked list (always true with none checked)
        InAny,          // member of at least one checked list
        NotIn,          // member of none of the checked lists
    };

    // Where a text is looked for.
    enum Group : int {
        ContactGroup = 1, // name, first name, annotation, profession, company, service, default
                          // photo, notes, dossier, date annotations, alarm reasons
        AddressGroup = 2, // first line, text, country name, annotation, envelope format
        PhoneGroup = 4,   // number, country name, zone, annotation
        KeyGroup = 8,     // secret and title
        AllGroups = 15,
    };

    Kind kind = Contains;
    QString text;         // text criteria; an empty text leaves the marks as they are
    int groups = AllGroups;
    DateNumber date = 0;  // date criteria, already parsed (past mode); 0 leaves the marks
    quint64 listMask = 0; // list criteria: the OR of the checked lists' bits

    bool isTextCriterion() const { return kind == Contains || kind == DoesNotContain; }
    bool isDateCriterion() const { return kind >= DateBefore && kind <= SameDayAndMonth; }
    bool isListCriterion() const { return kind >= InAll; }
};
