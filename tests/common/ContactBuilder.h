/*
 * Builds a contact step by step: each setter changes the one contact held inside and returns the
 * builder, so calls can be chained. Single fields are replaced by a later call, while phones,
 * addresses, dates and alarms are appended to their lists. The finished contact is then copied
 * out, by build() or by conversion.
 */
#pragma once

#include "data/CAbonne.h"

#include <QString>
#include <QStringList>

// The sample contacts of every test, built in one line:
//     CAbonne c = ContactBuilder(u"Dupont"_s, u"Anne"_s).email(u"anne@exemple.fr"_s).lists(1);
// Each call adds one sub-item in the order given, as a user would enter them.
class ContactBuilder
{
public:
    explicit ContactBuilder(const QString& name, const QString& firstName = {})
    {
        m_contact.name = name;
        m_contact.firstName = firstName;
    }

    ContactBuilder& civility(const QString& text) { m_contact.civility = text; return *this; }
    ContactBuilder& profession(const QString& text) { m_contact.profession = text; return *this; }
    ContactBuilder& company(const QString& text) { m_contact.company = text; return *this; }
    ContactBuilder& annotation(const QString& text) { m_contact.annotation = text; return *this; }
    ContactBuilder& notes(const QString& text) { m_contact.notes = text; return *this; }
    ContactBuilder& dossier(const QString& text) { m_contact.dossier = text; return *this; }
    // Replaces the whole mask: lists(1).lists(2) leaves 2, not 3. Several lists need one combined
    // value.
    ContactBuilder& lists(quint64 mask) { m_contact.listsMask = mask; return *this; }
    ContactBuilder& printed(bool on = true) { m_contact.printFlag = on ? 1 : 0; return *this; }

    ContactBuilder& phone(const QString& number, quint16 type = CTelephone::Generic, qint32 countryId = 0,
                          const QString& zone = {})
    {
        CTelephone phone;
        phone.number = number;
        phone.type = type;
        phone.countryId = countryId;
        phone.zone = zone;
        m_contact.phones.append(phone);
        return *this;
    }

    // Appends to the phones already there.
    ContactBuilder& phones(const QList<CTelephone>& all) { m_contact.phones += all; return *this; }

    // E-mail, web and postal entries share one list, so their indexes follow the order of the
    // calls across all three.
    ContactBuilder& email(const QString& text) { return address(CAdresse::Email, text); }

    ContactBuilder& emails(const QStringList& texts)
    {
        for (const QString& text : texts)
            email(text);
        return *this;
    }

    ContactBuilder& web(const QString& text) { return address(CAdresse::Web, text); }

    // A postal address: its lines, separated by "\r\n" as the editor stores them.
    ContactBuilder& postal(const QString& text, qint32 countryId = 0, quint16 type = CAdresse::Postal)
    {
        // address() has just appended the entry, so last() is that one and the country goes to the
        // right address.
        address(type, text);
        m_contact.addresses.last().countryId = countryId;
        return *this;
    }

    ContactBuilder& address(quint16 type, const QString& text)
    {
        CAdresse address;
        address.type = type;
        address.text = text;
        m_contact.addresses.append(address);
        return *this;
    }

    ContactBuilder& date(const CDateNaissance& date) { m_contact.dates.append(date); return *this; }
    ContactBuilder& alarm(const CAlarme& alarm) { m_contact.alarms.append(alarm); return *this; }

    // The last sub-item added, for a field the builder has no call for.
    CTelephone& lastPhone() { return m_contact.phones.last(); }
    // Needs at least one address. Use the reference at once, since adding another address may move
    // the entries.
    CAdresse& lastAddress() { return m_contact.addresses.last(); }

    CAbonne build() const { return m_contact; }
    // Lets a chain be passed directly where a CAbonne is expected.
    operator CAbonne() const { return m_contact; }

private:
    CAbonne m_contact;
};
