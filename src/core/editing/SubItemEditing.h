#pragma once

#include "data/CAbonne.h"

#include <QList>
#include <QStringList>
#include <algorithm>

class SettingsStore;

// The rules of a contact's phones, addresses, dates and alarms that do not depend on a window:
// limits, the fields each type forces, row moves and deletions, validation of the editors.
// Functions that can refuse return the number of the text to show, 0 when allowed.
namespace SubItemEditing {

// 1046 with 1000 phones already, 1049 with 1000 addresses; dates and alarms have no limit.
int checkCanAddPhone(const CAbonne& contact);
int checkCanAddAddress(const CAbonne& contact);

// New records for the "add" editors, from the defaults of the "Settings" section.
CTelephone newPhone(const SettingsStore& settings);
CAdresse newAddress(const SettingsStore& settings);

// Appends after applying the fields the type forces; false (nothing added) at the limit.
bool appendPhone(CAbonne& contact, CTelephone phone);
bool appendAddress(CAbonne& contact, CAdresse address);
void appendDate(CAbonne& contact, const CDateNaissance& date);
void appendAlarm(CAbonne& contact, const CAlarme& alarm);

// What the phone and address editors store on OK: a command phone (type 8) has no country and
// no numbering rule; e-mail and web addresses are one line without country, envelope or mode,
// and only e-mail keeps the HTML flag; a web address has no first line.
void applyPhoneType(CTelephone& phone);
void applyAddressType(CAdresse& address);

// The date editor's OK: 1132 for no date, 1095 when days before + after reach 354.
int validateDate(const CDateNaissance& date);
// The alarm editor's OK: 1132 for no date.
int validateAlarm(const CAlarme& alarm);

// Double click on the numbering column: the next rule (0, 1, 2, 0...); nothing for a command
// phone. Returns true when something changed.
bool cycleNumberingRule(CTelephone& phone);
// Double click on the "Utiliser pays" column: e-mail toggles its HTML flag, a web address does
// nothing, a postal address takes the next country-at-end mode.
bool cycleCountryColumn(CAdresse& address);

// The first lines the address editor offers for a contact, in order.
QStringList firstLineSuggestions(const QString& civility, const QString& firstName, const QString& name);

// Removes the rows, from the highest down so that no removal shifts a row still to remove.
template <typename T>
void removeRows(QList<T>& items, QList<int> rows)
{
    std::sort(rows.begin(), rows.end(), std::greater<>());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    for (int row : std::as_const(rows)) {
        if (row >= 0 && row < items.size())
            items.removeAt(row);
    }
}

// Moves the record one row up or down; returns its new row, or -1 when it cannot move (the
// first row up, the last row down, no such row).
template <typename T>
int moveUp(QList<T>& items, int row)
{
    if (row < 1 || row >= items.size())
        return -1;
    items.move(row, row - 1);
    return row - 1;
}

template <typename T>
int moveDown(QList<T>& items, int row)
{
    if (row < 0 || row >= items.size() - 1)
        return -1;
    items.move(row, row + 1);
    return row + 1;
}

} // namespace SubItemEditing
