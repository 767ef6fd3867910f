#pragma once

#include <QDateTime>
#include <QList>

class ContactDocument;

// Which contacts the main list shows: the members of the selected list (or all), the search
// results, or the contacts with a reminder status (the alarm view).
class ContactFilter
{
public:
    enum class View { Contacts, SearchResults, Alarms };

    struct Options
    {
        View view = View::Contacts;
        quint64 listBit = 0; // Contacts view: the selected list's bit, 0 for every contact
        QDateTime now;       // Alarms view: the moment the statuses are computed for
    };

    // Array indices of the rows, in array order.
    static QList<int> rows(const ContactDocument& document, const Options& options);
};
