#include "reminders/ReminderStatus.h"

#include "data/CAbonne.h"

namespace {

// Julian days of the first of each month of one year, and the months' lengths.
struct YearTable
{
    qint64 first[13] = {};
    int days[13] = {};

    void fill(int year)
    {
        for (int m = 1; m <= 12; ++m) {
            const QDate d(year, m, 1);
            first[m] = d.toJulianDay();
            days[m] = d.daysInMonth();
        }
    }

    // The date's day and month in that year. A day the month lacks in that year (29 February of
    // a common year, or a damaged 31 April) falls on the month's last day, so the reminder still
    // comes.
    qint64 occurrence(int day, int month) const { return first[month] + qMin(day, days[month]) - 1; }
};

// The main list asks for every contact's status with the same today; the two years it needs
// are computed once per day rather than once per date.
struct Calendar
{
    qint64 today = 0;
    DateNumber todayNumber = 0;
    YearTable thisYear;
    YearTable nextYear;
};

const Calendar& calendarFor(QDate today)
{
    thread_local Calendar calendar;
    thread_local bool filled = false;
    if (!filled || calendar.today != today.toJulianDay()) {
        calendar.today = today.toJulianDay();
        calendar.todayNumber = Dates::fromQDate(today);
        calendar.thisYear.fill(today.year());
        calendar.nextYear.fill(today.year() + 1);
        filled = true;
    }
    return calendar;
}

bool alarmDueOn(const CAlarme& alarm, DateNumber today)
{
    // The packed number grows with the calendar, so comparing numbers compares days.
    return alarm.date > 0 && today >= alarm.date;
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

    const Calendar& calendar = calendarFor(today);
    const qint64 now = calendar.today;
    const qint64 thisYear = calendar.thisYear.occurrence(day, month);
    if (thisYear == now)
        return StatusToday;
    // The window before the date crosses the year end: early January warns from late December.
    const qint64 next = now < thisYear ? thisYear : calendar.nextYear.occurrence(day, month);
    if (next - date.daysBefore <= now && now < next)
        return StatusSoon;
    // The window after the date is measured from this year's date only.
    if (thisYear < now && now <= thisYear + date.daysAfter)
        return StatusPast;
    return 0;
}

bool AlarmDue(const CAlarme& alarm, const QDateTime& now)
{
    return alarmDueOn(alarm, Dates::fromQDate(now.date()));
}

int ContactStatus(const CAbonne& contact, QDate today)
{
    int status = 0;
    for (const CDateNaissance& date : contact.dates)
        status |= DateStatus(date, today);
    const DateNumber todayNumber = today.isValid() ? calendarFor(today).todayNumber : 0;
    for (const CAlarme& alarm : contact.alarms) {
        if (alarmDueOn(alarm, todayNumber)) {
            status |= StatusAlarm;
            break;
        }
    }
    return status;
}

int ContactStatus(const CAbonne& contact, const QDateTime& now)
{
    return ContactStatus(contact, now.date());
}

int iconIndex(int status)
{
    static constexpr int kIcons[16] = {0, 3, 4, 7, 2, 5, 6, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    return status >= 0 && status < 16 ? kIcons[status] : 0;
}

int firstContactWithStatus(const QList<CAbonne>& contacts, const QDateTime& now)
{
    const QDate today = now.date();
    for (qsizetype i = 0; i < contacts.size(); ++i) {
        if (ContactStatus(contacts[i], today) != 0)
            return static_cast<int>(i);
    }
    return -1;
}

} // namespace ReminderStatus
