/*
 * Turns a contact and its phones, addresses, dates and alarms into rows of text cells for lists.
 * Each row starts with an empty cell, and pictures travel as their index written in decimal. Rows
 * follow the order of the contact's own lists with none left out, so row i stands for entry i.
 * Nothing is stored here: the current time, the country names and the display options come from
 * the caller.
 */
#include "lists/ListRows.h"

#include "app/DateText.h"
#include "data/CAbonne.h"
#include "reminders/ReminderStatus.h"
#include "telephony/CountryTable.h"

namespace ListRows {

namespace {

QString picture(int index)
{
    return QString::number(index);
}

QString dateText(DateNumber n)
{
    return DateText::current().textFromDate(n);
}

} // namespace

int contactPicture(const CAbonne& c, bool alarmView, const QDateTime& now)
{
    // The alarm view shows the contact's reminder status; otherwise the picture is 1 or 0 after
    // the print flag.
    return alarmView ? ReminderStatus::iconIndex(ReminderStatus::ContactStatus(c, now)) : (c.printFlag ? 1 : 0);
}

QStringList contact(const CAbonne& c, bool alarmView, const QDateTime& now)
{
    return {QString(), picture(contactPicture(c, alarmView, now)), c.displayName(), c.annotation, c.profession,
            c.company, c.service, c.civility};
}

QList<QStringList> phones(const CAbonne& c, const CountryTable& countries)
{
    QList<QStringList> rows;
    rows.reserve(c.phones.size());
    for (const CTelephone& t : c.phones)
        rows.append({QString(), picture(t.type), picture(t.printFlag ? 1 : 0), picture(t.numberingRule), t.annotation,
                     t.number, t.zone, countries.GetCountryName(t.countryId)});
    return rows;
}

QString addressLine(const QString& text, bool symbolise)
{
    QString shown = text;
    // The two characters of a CR LF are replaced separately: "A\r\nB" becomes "A¶ B" when
    // symbolised, otherwise A and B with two spaces between them.
    shown.replace(QLatin1Char('\r'), symbolise ? QChar(0x00B6) : QLatin1Char(' '));
    shown.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return shown;
}

int countryPicture(const CAdresse& a)
{
    // A postal value above Capitals falls back to picture 0; picture 3 below is for e-mail
    // addresses with the HTML flag.
    if (a.isPostal())
        return a.countryAtEnd <= CAdresse::Capitals ? a.countryAtEnd : 0;
    return a.type == CAdresse::Email && a.htmlFlag ? 3 : 0;
}

QList<QStringList> addresses(const CAbonne& c, const CountryTable& countries, bool symbolise)
{
    QList<QStringList> rows;
    rows.reserve(c.addresses.size());
    for (const CAdresse& a : c.addresses)
        rows.append({QString(), picture(a.type), picture(a.printFlag ? 1 : 0), picture(countryPicture(a)), a.firstLine,
                     addressLine(a.text, symbolise), countries.GetCountryName(a.countryId)});
    return rows;
}

QList<QStringList> dates(const CAbonne& c, QDate today)
{
    QList<QStringList> rows;
    rows.reserve(c.dates.size());
    for (const CDateNaissance& d : c.dates) {
        const int status = ReminderStatus::DateStatus(d, today);
        QString text = dateText(d.date);
        // Cuts the year off by position: a text such as "14/07/1900" becomes "14/07".
        if (d.isDayAndMonthOnly())
            text = text.left(5);
        rows.append({QString(), picture(ReminderStatus::iconIndex(status)), picture(d.type), text,
                     picture(d.warnFlag ? 1 : 0), QStringLiteral("%1 - %2").arg(d.daysBefore).arg(d.daysAfter),
                     d.annotation});
    }
    return rows;
}

QList<QStringList> alarms(const CAbonne& c, const QDateTime& now)
{
    QList<QStringList> rows;
    rows.reserve(c.alarms.size());
    for (const CAlarme& al : c.alarms) {
        // An alarm that is not due gets picture 0.
        const int status = ReminderStatus::AlarmDue(al, now) ? ReminderStatus::iconIndex(ReminderStatus::StatusAlarm) : 0;
        rows.append({QString(), picture(status), dateText(al.date), al.reason});
    }
    return rows;
}

QString annotationLine(const CAbonne& c)
{
    // Without an annotation the line is empty rather than a pair of bare brackets.
    return c.annotation.isEmpty() ? QString() : QStringLiteral("( %1 )").arg(c.annotation);
}

} // namespace ListRows
