#pragma once

#include "data/CAbonne.h"

#include <QList>
#include <QString>
#include <functional>

class DateText;
class SettingsStore;

// The plain text offered beside the private formats, for the programs that know only text.
namespace CopyText {

// The three "Copy…" preferences, read once at start.
struct Options
{
    bool emailWithAddbook = true;   // "CopyEmailWithAddbook"
    bool addressWithFirstLine = false; // "CopyAddressWithFirstLine"
    bool addressWithCountry = false;   // "CopyAddressWithCountry"

    static Options fromSettings(const SettingsStore& settings);
};

// One line per contact, CR LF after each: the name, and a space and the first name when there
// is one.
QString contacts(const QList<CAbonne>& contacts);

// The text of one address of the contact. An e-mail address becomes, while emailWithAddbook is
// on, an "addbook:" URL holding a small card that mail programs add to their address book.
QString address(const CAbonne& contact, const CAdresse& address, const Options& options,
                const std::function<QString(qint32 countryId)>& countryName);

// The texts of a copy of sub-items: only one selected row gives a text.
QString phones(const QList<CTelephone>& selected);
QString addresses(const CAbonne& contact, const QList<CAdresse>& selected, const Options& options,
                  const std::function<QString(qint32 countryId)>& countryName);
// Feasts are shown without their year: only the first five characters of the date.
QString dates(const QList<CDateNaissance>& selected, const DateText& dateText);

} // namespace CopyText
