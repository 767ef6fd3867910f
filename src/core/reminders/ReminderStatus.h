#pragma once

#include "reminders/Clock.h"

#include <QList>

class CAbonne;
class CAlarme;
class CDateNaissance;

// What a contact's dates and alarms call for today: a bit set computed on demand, never stored.
namespace ReminderStatus {

enum Bit : int {
    StatusToday = 1, // a warned date falls on today's day and month
    StatusSoon = 2,  // a warned date falls within its days-before window
    StatusAlarm = 4, // an alarm's date has been reached
    StatusPast = 8,  // a warned date passed within its days-after window
};

// 0, StatusToday, StatusSoon or StatusPast. The year of the date is not used; a 29 February
// falls on 28 February in years without that day.
int DateStatus(const CDateNaissance& date, QDate today);
// Due from 0:00 of the alarm's date on, until the alarm is deleted or its date changed.
bool AlarmDue(const CAlarme& alarm, const QDateTime& now);
// The OR of the dates' statuses, plus StatusAlarm when an alarm is due.
int ContactStatus(const CAbonne& contact, QDate today);
int ContactStatus(const CAbonne& contact, const QDateTime& now);
inline int ContactStatus(const CAbonne& contact, const Clock& clock) { return ContactStatus(contact, clock.now()); }

// Index of the status picture in the 17-image list (0 blank, 1 print mark, 2 bell, ...).
int iconIndex(int status);

// Index of the first contact, in array order, whose status is not 0; -1 when none.
int firstContactWithStatus(const QList<CAbonne>& contacts, const QDateTime& now);

} // namespace ReminderStatus
