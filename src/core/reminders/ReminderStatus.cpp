#include "reminders/ReminderStatus.h"

#include "data/CAbonne.h"

namespace {

// The date's day and month in that year. A day the month lacks in that year (29 February of a
// common year, or a damaged 31 April) falls on the month's last day, so the reminder still comes.
QDate occurrence(int day, int month, int year)
{
    const int last = QDate(year, month, 1).daysInMonth();
    return QDate(year, month, qMin(day, last));
}

} // namespace

namespace ReminderStatus {

int DateStatus(const CDateNaissance& date, QDate today)
{
    if (date.warnFlag == 0 || date.date <= 0 || !today.isValid())
        return 0;
    const int day = Dates::day(date.date);
    const int month = Dates::month(date.date);
    if (day == 0 || month == 0 || month > 12)
        return 0;

    const QDate thisYear = occurrence(day, month, today.year());
    if (thisYear == today)
        return StatusToday;
    // The window before the date crosses the year end: early January warns from late December.
    const QDate next = today < thisYear ? thisYear : occurrence(day, month, today.year() + 1);
    if (next.addDays(-date.daysBefore) <= today && today < next)
        return StatusSoon;
    // The window after the date is measured from this year's date only.
    if (thisYear < today && today <= thisYear.addDays(date.daysAfter))
        return StatusPast;
    return 0;
}

bool AlarmDue(const CAlarme& alarm, const QDateTime& now)
{
    if (alarm.date <= 0)
        return false;
    // The packed number grows with the calendar, so comparing numbers compares days.
    return Dates::fromQDate(now.date()) >= alarm.date;
}

int ContactStatus(const CAbonne& contact, const QDateTime& now)
{
    const QDate today = now.date();
    int status = 0;
    for (const CDateNaissance& date : contact.dates)
        status |= DateStatus(date, today);
    for (const CAlarme& alarm : contact.alarms) {
        if (AlarmDue(alarm, now)) {
            status |= StatusAlarm;
            break;
        }
    }
    return status;
}

int iconIndex(int status)
{
    static constexpr int kIcons[16] = {0, 3, 4, 7, 2, 5, 6, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    return status >= 0 && status < 16 ? kIcons[status] : 0;
}

int firstContactWithStatus(const QList<CAbonne>& contacts, const QDateTime& now)
{
    for (qsizetype i = 0; i < contacts.size(); ++i) {
        if (ContactStatus(contacts[i], now) != 0)
            return static_cast<int>(i);
    }
    return -1;
}

} // namespace ReminderStatus
