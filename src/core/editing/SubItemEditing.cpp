/*
 * Applies the rules for a contact's phones, addresses, dates and alarms without any window: new
 * records take their defaults from the settings, appending checks the limit and then forces the
 * fields of the type, and validation returns a message number. The append functions for phones and
 * addresses repeat the limit check, so a caller that skipped it still cannot exceed the limit.
 */
#include "editing/SubItemEditing.h"

#include "app/SettingsStore.h"
#include "data/Limits.h"

namespace SubItemEditing {

int checkCanAddPhone(const CAbonne& contact)
{
    return contact.phones.size() >= Limits::MaxPhones ? 1046 : 0;
}

int checkCanAddAddress(const CAbonne& contact)
{
    return contact.addresses.size() >= Limits::MaxAddresses ? 1049 : 0;
}

CTelephone newPhone(const SettingsStore& settings)
{
    CTelephone phone;
    phone.zone = settings.setting(QStringLiteral("DefaultZoneTel"), QString());
    phone.countryId = settings.setting(QStringLiteral("DefaultPaysTel"), 0);
    phone.printFlag = static_cast<quint16>(settings.setting(QStringLiteral("DefaultImpTel"), 0));
    phone.numberingRule = static_cast<quint16>(settings.setting(QStringLiteral("RegleNumerotation"), 0));
    return phone;
}

CAdresse newAddress(const SettingsStore& settings)
{
    CAdresse address;
    address.countryId = settings.setting(QStringLiteral("DefaultPaysAdr"), 0);
    address.envelopeFormat = settings.setting(QStringLiteral("DefaultEnveloppeAdr"), QString());
    address.printFlag = static_cast<quint16>(settings.setting(QStringLiteral("DefaultImpAdr"), 0));
    address.countryAtEnd = static_cast<quint16>(settings.setting(QStringLiteral("DefaultAddPaysAdr"), 0));
    address.htmlFlag = static_cast<quint16>(settings.setting(QStringLiteral("DefaultHTMLAdr"), 0));
    return address;
}

bool appendPhone(CAbonne& contact, CTelephone phone)
{
    if (checkCanAddPhone(contact) != 0)
        return false;
    // Applied to the own copy just before it is stored, so the contact never receives a phone that
    // skipped this step.
    applyPhoneType(phone);
    contact.phones.append(std::move(phone));
    return true;
}

bool appendAddress(CAbonne& contact, CAdresse address)
{
    if (checkCanAddAddress(contact) != 0)
        return false;
    applyAddressType(address);
    contact.addresses.append(std::move(address));
    return true;
}

void appendDate(CAbonne& contact, const CDateNaissance& date)
{
    contact.dates.append(date);
}

void appendAlarm(CAbonne& contact, const CAlarme& alarm)
{
    contact.alarms.append(alarm);
}

void applyPhoneType(CTelephone& phone)
{
    phone.normalize();
}

void applyAddressType(CAdresse& address)
{
    address.normalize();
    // The web rule comes on top of what normalize() does for the type.
    if (address.type == CAdresse::Web)
        address.firstLine.clear();
}

int validateDate(const CDateNaissance& date)
{
    if (date.date == 0)
        return 1132;
    // The sum is limited, not each value: 200 days before and 153 after pass, 200 and 154 are
    // refused.
    if (date.daysBefore + date.daysAfter > Limits::MaxDaysAroundDate)
        return 1095;
    return 0;
}

int validateAlarm(const CAlarme& alarm)
{
    return alarm.date == 0 ? 1132 : 0;
}

bool cycleNumberingRule(CTelephone& phone)
{
    if (phone.type == CTelephone::Command)
        return false;
    // The remainder also brings a larger stored value back into range: 5 becomes 0.
    phone.numberingRule = static_cast<quint16>((phone.numberingRule + 1) % 3);
    return true;
}

bool cycleCountryColumn(CAdresse& address)
{
    if (address.type == CAdresse::Web)
        return false;
    // Any nonzero flag counts as set and becomes 0, so the flag holds only 0 or 1 after a toggle.
    if (address.type == CAdresse::Email)
        address.htmlFlag = address.htmlFlag != 0 ? 0 : 1;
    else
        address.countryAtEnd = static_cast<quint16>((address.countryAtEnd + 1) % 3);
    return true;
}

QStringList firstLineSuggestions(const QString& civility, const QString& firstName, const QString& name)
{
    const auto join = [](std::initializer_list<QString> parts) { return QStringList(parts).join(u' '); };
    QStringList lines;
    // With civility C, first name F and name N the lines are "C F N", "C N F", "F N", "N F", "F",
    // "N". Without a first name they are "C N", "N"; without a civility the first two are missing.
    if (!civility.isEmpty() && !firstName.isEmpty()) {
        lines << join({civility, firstName, name}) << join({civility, name, firstName});
    } else if (!civility.isEmpty()) {
        lines << join({civility, name});
    }
    if (!firstName.isEmpty())
        lines << join({firstName, name}) << join({name, firstName}) << firstName;
    lines << name;
    return lines;
}

} // namespace SubItemEditing
