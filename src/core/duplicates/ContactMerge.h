#pragma once

#include "data/CAbonne.h"

#include <QList>
#include <utility>

class ContactDocument;
class DuplicateFinder;

// Two records of one person made one. The kept contact takes from the other every phone,
// address, date, alarm and key it does not already hold (equal after the duplicate search's
// normalisation), the other's lists, its photo and voice when it has none, the fields it leaves
// empty, and both notes and both dossiers one after the other; the other contact goes.
namespace ContactMerge {

enum class Result { Ok, BadIndex, SameContact, TooManyPhones, TooManyAddresses, TooManyKeys };

// The text number of the message for a refused merge; 0 for Ok.
int messageId(Result result);

// The kept contact with the other's details, without touching either.
Result merged(const CAbonne& kept, const CAbonne& other, const DuplicateFinder& keys, CAbonne& result);

// What one merge changed, enough to put both contacts back exactly where and as they were.
struct Record
{
    int keptIndex = -1;  // before the merge
    int otherIndex = -1; // before the merge
    int mergedIndex = -1; // after the merge
    CAbonne kept;
    CAbonne other;
    CAbonne merged;
};

// Merges the contact at `other` into the one at `keep` and marks the document modified.
Result merge(ContactDocument& document, int keep, int other, const DuplicateFinder& keys, Record* record);

// Several merges given by the indices the contacts had before the first of them, as the
// duplicate search reported them; stops at the first refusal. Each merge leaves one record, so
// that they are undone one by one, the last first.
struct Outcome
{
    Result result = Result::Ok;
    QList<Record> records;
};
Outcome mergeAll(ContactDocument& document, const QList<std::pair<int, int>>& keepOther, const DuplicateFinder& keys);

// Puts both contacts back. Undone in the reverse order of the merges, the document is exactly
// as before them; when it changed in between, the merged contact is found by its content and
// both are put back at their sorted places. False when the merged contact is no longer there.
bool undo(ContactDocument& document, const Record& record);

} // namespace ContactMerge
