#pragma once

#include <QDateTime>
#include <QList>
#include <QStringList>

class CAbonne;
class CAdresse;
class CountryTable;

// The cell texts of the main window's five lists, one text per column id (column 0 is the hidden
// first column and stays empty). Picture columns hold the picture's index as text.
namespace ListRows {

// The contact list: print-flag picture, or the reminder status picture in the alarm view, then
// "name first name", annotation, profession, company, service, civility.
QStringList contact(const CAbonne& contact, bool alarmView, const QDateTime& now);
// Picture of the contact list's first column.
int contactPicture(const CAbonne& contact, bool alarmView, const QDateTime& now);

QList<QStringList> phones(const CAbonne& contact, const CountryTable& countries);
// symbolise: line breaks of an address show as a pilcrow (the "SymboliseCRInAddress" option).
QList<QStringList> addresses(const CAbonne& contact, const CountryTable& countries, bool symbolise);
QList<QStringList> dates(const CAbonne& contact, QDate today);
QList<QStringList> alarms(const CAbonne& contact, const QDateTime& now);

// An address's text on one line.
QString addressLine(const QString& text, bool symbolise);
// The "Utiliser pays" picture: the country-at-end mode of a postal address, the HTML page of an
// e-mail address that receives HTML, a dot otherwise.
int countryPicture(const CAdresse& address);
// The annotation under the title line: "( annotation )", or empty.
QString annotationLine(const CAbonne& contact);

} // namespace ListRows
