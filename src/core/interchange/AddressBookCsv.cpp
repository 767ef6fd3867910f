/*
 * Writes contacts as CSV in the column layouts of Outlook or Google, and reads either layout back
 * into contacts. For writing, a Row built from the column list is filled by column name and turned
 * into a CSV record; the Google column list is sized first from the fullest contact. For reading,
 * the header decides the layout and gives a name-to-position index, and a Record over each row
 * answers lookups by name for the layout's reader. Reading returns the contacts in the result
 * instead of adding them to the document, but it may add lists to the document on the way.
 */
#include "interchange/AddressBookCsv.h"

#include "data/ContactDocument.h"
#include "data/Limits.h"
#include "interchange/CsvExporter.h"
#include "interchange/CsvText.h"
#include "interchange/PostalAddress.h"
#include "interchange/TextCoding.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>

namespace AddressBookCsv {

namespace {

// Pads with zeros, so 7 May 1980 is written as 1980-05-07.
QString isoDate(DateNumber date)
{
    return QStringLiteral("%1-%2-%3")
        .arg(Dates::year(date), 4, 10, QLatin1Char('0'))
        .arg(Dates::month(date), 2, 10, QLatin1Char('0'))
        .arg(Dates::day(date), 2, 10, QLatin1Char('0'));
}

// ISO dates as both write them; Outlook's own month/day/year too ("0/0/00" is no date).
DateNumber dateFrom(const QString& text)
{
    // This pattern has no end anchor, so a time after the date is ignored.
    static const QRegularExpression iso(QStringLiteral("^(\\d{4})-(\\d{1,2})-(\\d{1,2})"));
    static const QRegularExpression us(QStringLiteral("^(\\d{1,2})/(\\d{1,2})/(\\d{4})$"));
    QRegularExpressionMatch m = iso.match(text.trimmed());
    // Dates::make takes day, month, year, hence the reversed captures here.
    if (m.hasMatch())
        return Dates::make(m.captured(3).toInt(), m.captured(2).toInt(), m.captured(1).toInt());
    m = us.match(text.trimmed());
    // Month comes first in this form: 5/17/1980 is day 17, month 5.
    if (m.hasMatch())
        return Dates::make(m.captured(2).toInt(), m.captured(1).toInt(), m.captured(3).toInt());
    return 0;
}

// Joins the names of the lists whose bit is in the contact's mask, in the document's list order. A
// contact in no list gives an empty string.
QString listNames(const ContactDocument& document, const CAbonne& c, const QString& separator)
{
    QStringList names;
    for (const CListe& list : document.lists) {
        if (c.isMemberOf(list.bit))
            names.append(list.name);
    }
    return names.join(separator);
}

CDateNaissance birthDate(DateNumber date)
{
    CDateNaissance birth;
    birth.type = CDateNaissance::Birth;
    birth.date = date;
    return birth;
}

// The first birth entry with a date set; 0 counts as no date. The pointer leads into the contact's
// own list, so it is valid only while that list is unchanged.
const CDateNaissance* birthOf(const CAbonne& c)
{
    for (const CDateNaissance& date : c.dates) {
        if (date.type == CDateNaissance::Birth && date.date != 0)
            return &date;
    }
    return nullptr;
}

// ---- Outlook ----

const char* const OutlookColumns[] = {
    "Title", "First Name", "Middle Name", "Last Name", "Suffix", "Company", "Department", "Job Title",
    "Business Street", "Business Street 2", "Business Street 3", "Business City", "Business State",
    "Business Postal Code", "Business Country/Region",
    "Home Street", "Home Street 2", "Home Street 3", "Home City", "Home State", "Home Postal Code",
    "Home Country/Region",
    "Other Street", "Other Street 2", "Other Street 3", "Other City", "Other State", "Other Postal Code",
    "Other Country/Region",
    "Business Fax", "Business Phone", "Business Phone 2", "Home Fax", "Home Phone", "Home Phone 2", "Mobile Phone",
    "Other Phone", "Pager", "Primary Phone",
    "Birthday", "Categories", "E-mail Address", "E-mail 2 Address", "E-mail 3 Address", "Notes", "Web Page",
};

// One output record, addressed by column name. The cells start empty and match the columns in
// number, so columns nobody fills still keep their place and each record lines up with the header.
class Row
{
public:
    explicit Row(const QStringList& columns)
        : m_columns(columns)
        , m_cells(columns.size())
    {
        for (qsizetype i = 0; i < columns.size(); ++i)
            m_index.insert(columns[i], i);
    }
    // Sets the cell when it is still empty; false when it was taken or there is no such column.
    bool offer(const QString& column, const QString& value)
    {
        // An empty cell counts as free, which lets callers go through a list of possible columns
        // until one accepts the value.
        const auto found = m_index.constFind(column);
        if (found == m_index.cend() || !m_cells[*found].isEmpty())
            return false;
        m_cells[*found] = value;
        return true;
    }
    // Overwrites whatever is there. An unknown column is ignored without a sign, so the names used
    // here must match the column list exactly.
    void set(const QString& column, const QString& value)
    {
        const auto found = m_index.constFind(column);
        if (found != m_index.cend())
            m_cells[*found] = value;
    }
    const QStringList& cells() const { return m_cells; }

private:
    QStringList m_columns;
    QStringList m_cells;
    QHash<QString, qsizetype> m_index;
};

// Brings every kind of line break to CR LF. All are first reduced to a single LF; replacing LF
// directly would turn an existing CR LF into CR CR LF.
QString lineBreaks(QString text)
{
    // Cells keep their line breaks as CR LF, as the notes and addresses hold them.
    return text.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(u'\r', u'\n').replace(u'\n', QLatin1String("\r\n"));
}

// Fits a contact into Outlook's fixed columns. There is a limited number of cells for addresses,
// phones, mails and web pages, so whatever finds no free cell is not exported. Columns without a
// counterpart in the contact, such as the middle name, stay empty.
QStringList outlookRecord(const ContactDocument& document, const CAbonne& c, const CountryLookup& countries,
                          const QStringList& columns)
{
    Row row(columns);
    row.set(QStringLiteral("Title"), c.civility);
    row.set(QStringLiteral("First Name"), c.firstName);
    row.set(QStringLiteral("Last Name"), c.name);
    row.set(QStringLiteral("Company"), c.company);
    row.set(QStringLiteral("Department"), c.service);
    row.set(QStringLiteral("Job Title"), c.profession);
    row.set(QStringLiteral("Notes"), lineBreaks(c.notes));
    if (const CDateNaissance* birth = birthOf(c))
        row.set(QStringLiteral("Birthday"), isoDate(birth->date));
    row.set(QStringLiteral("Categories"), listNames(document, c, QStringLiteral(";")));

    // One address of each kind: work, home, and the first other one left.
    for (const CAdresse& address : c.addresses) {
        if (!address.isPostal())
            continue;
        // Splits the address into street, town, code and country; the country lookup helps with
        // that.
        const AdrParts parts = PostalAddress::fromAddress(address, countries);
        // The column groups to try, best match first. With two home addresses that both have a
        // street, the first goes to Home and the second to Other; a third finds both street cells
        // filled and is left out.
        QStringList kinds;
        if (address.type == CAdresse::Work)
            kinds = {QStringLiteral("Business"), QStringLiteral("Other")};
        else if (address.type == CAdresse::Home)
            kinds = {QStringLiteral("Home"), QStringLiteral("Other")};
        else
            kinds = {QStringLiteral("Other"), QStringLiteral("Home"), QStringLiteral("Business")};
        for (const QString& kind : kinds) {
            // Outlook's columns have no cell for the extended part or the PO box here, so they are
            // written as lines before and after the street.
            QStringList street = (parts.extended.isEmpty() ? QStringList() : QStringList{parts.extended})
                + parts.street.split(u'\n', Qt::SkipEmptyParts)
                + (parts.poBox.isEmpty() ? QStringList() : QStringList{parts.poBox});
            // Three street cells; a longer street keeps its further lines in the third.
            while (street.size() > 3)
                street[2] += QLatin1String("\r\n") + street.takeAt(3);
            if (!row.offer(kind + QStringLiteral(" Street"), street.value(0, QStringLiteral(" "))))
                continue;
            row.set(kind + QStringLiteral(" Street"), street.value(0));
            row.set(kind + QStringLiteral(" Street 2"), street.value(1));
            row.set(kind + QStringLiteral(" Street 3"), street.value(2));
            row.set(kind + QStringLiteral(" City"), parts.locality);
            row.set(kind + QStringLiteral(" State"), parts.region);
            row.set(kind + QStringLiteral(" Postal Code"), parts.postalCode);
            row.set(kind + QStringLiteral(" Country/Region"), parts.country);
            // The address has found its place; without this it would also be copied into the
            // remaining kinds.
            break;
        }
    }

    for (const CTelephone& phone : c.phones) {
        QStringList targets;
        // Chooses the cells that suit the phone's type, in order of preference. A type not named
        // here has none of its own and goes straight to the common fallback below.
        switch (phone.type) {
        case CTelephone::Work: targets = {QStringLiteral("Business Phone"), QStringLiteral("Business Phone 2")}; break;
        case CTelephone::Home: targets = {QStringLiteral("Home Phone"), QStringLiteral("Home Phone 2")}; break;
        case CTelephone::Mobile: targets = {QStringLiteral("Mobile Phone")}; break;
        case CTelephone::Pager: targets = {QStringLiteral("Pager")}; break;
        case CTelephone::Fax: targets = {QStringLiteral("Business Fax"), QStringLiteral("Home Fax")}; break;
        case CTelephone::Generic: targets = {QStringLiteral("Primary Phone")}; break;
        // Command entries are not exported; this continue moves on to the next phone, not just out
        // of the switch.
        case CTelephone::Command: continue;
        default: break;
        }
        // The last resort for each type. Of four work numbers, the first two fill the business
        // cells, the third goes here if it is still free, and the fourth is dropped.
        targets.append(QStringLiteral("Other Phone"));
        for (const QString& target : targets) {
            if (row.offer(target, phone.number))
                break;
        }
    }

    int mails = 0;
    bool web = false;
    for (const CAdresse& address : c.addresses) {
        if (address.type == CAdresse::Email && mails < 3) {
            // The first mail column has no number, the next ones are "E-mail 2 Address" and
            // "E-mail 3 Address".
            row.set(mails == 0 ? QStringLiteral("E-mail Address") : QStringLiteral("E-mail %1 Address").arg(mails + 1),
                    address.text);
            ++mails;
        } else if (address.type == CAdresse::Web && !web) {
            row.set(QStringLiteral("Web Page"), address.text);
            web = true;
        }
    }
    return row.cells();
}

// ---- Google ----

struct GoogleCounts
{
    int emails = 1;
    int phones = 1;
    int addresses = 1;
    int websites = 1;
};

// Builds the header for the given counts. googleRecord composes the same names when it fills
// cells, and Row drops values for names it does not know, so a change of spelling has to be made
// in both.
QStringList googleColumns(const GoogleCounts& n)
{
    QStringList columns{QStringLiteral("Name"),  QStringLiteral("Given Name"), QStringLiteral("Family Name"),
                        QStringLiteral("Name Prefix"), QStringLiteral("Birthday"), QStringLiteral("Notes"),
                        QStringLiteral("Group Membership")};
    for (int i = 1; i <= n.emails; ++i)
        columns << QStringLiteral("E-mail %1 - Type").arg(i) << QStringLiteral("E-mail %1 - Value").arg(i);
    for (int i = 1; i <= n.phones; ++i)
        columns << QStringLiteral("Phone %1 - Type").arg(i) << QStringLiteral("Phone %1 - Value").arg(i);
    for (int i = 1; i <= n.addresses; ++i) {
        for (const char* part : {"Type", "Formatted", "Street", "City", "PO Box", "Region", "Postal Code", "Country",
                                 "Extended Address"})
            columns << QStringLiteral("Address %1 - %2").arg(i).arg(QLatin1String(part));
    }
    columns << QStringLiteral("Organization 1 - Type") << QStringLiteral("Organization 1 - Name")
            << QStringLiteral("Organization 1 - Title") << QStringLiteral("Organization 1 - Department");
    for (int i = 1; i <= n.websites; ++i)
        columns << QStringLiteral("Website %1 - Type").arg(i) << QStringLiteral("Website %1 - Value").arg(i);
    return columns;
}

// The labels are chosen so that phoneType can read them back: "Work Fax" contains "fax" and
// returns as a fax, and "Main" matches none of its words and returns as a generic number.
const char* googlePhoneType(quint16 type)
{
    switch (type) {
    case CTelephone::Home: return "Home";
    case CTelephone::Work: return "Work";
    case CTelephone::Mobile: return "Mobile";
    case CTelephone::Pager: return "Pager";
    case CTelephone::Fax: return "Work Fax";
    case CTelephone::Generic: return "Main";
    default: return "Other";
    }
}

// Fills one Google record. Unlike Outlook's layout nothing competes for a cell: every mail,
// website, address and phone gets the next number of its kind, within the counts that write() took
// beforehand.
QStringList googleRecord(const ContactDocument& document, const CAbonne& c, const CountryLookup& countries,
                         const QStringList& columns)
{
    Row row(columns);
    row.set(QStringLiteral("Name"), c.firstName.isEmpty() ? c.name : c.firstName + u' ' + c.name);
    row.set(QStringLiteral("Given Name"), c.firstName);
    row.set(QStringLiteral("Family Name"), c.name);
    row.set(QStringLiteral("Name Prefix"), c.civility);
    row.set(QStringLiteral("Notes"), lineBreaks(c.notes));
    if (const CDateNaissance* birth = birthOf(c))
        row.set(QStringLiteral("Birthday"), isoDate(birth->date));
    // Lists A and B give "A ::: B ::: * myContacts". The starred entry is a Google system group,
    // which addList skips when the file is read back.
    QString groups = listNames(document, c, QStringLiteral(" ::: "));
    row.set(QStringLiteral("Group Membership"), groups.isEmpty() ? QStringLiteral("* myContacts")
                                                                 : groups + QStringLiteral(" ::: * myContacts"));
    if (!c.company.isEmpty() || !c.service.isEmpty() || !c.profession.isEmpty()) {
        row.set(QStringLiteral("Organization 1 - Name"), c.company);
        row.set(QStringLiteral("Organization 1 - Title"), c.profession);
        row.set(QStringLiteral("Organization 1 - Department"), c.service);
    }
    int mail = 0;
    int web = 0;
    int postal = 0;
    for (const CAdresse& address : c.addresses) {
        if (address.type == CAdresse::Email) {
            ++mail;
            row.set(QStringLiteral("E-mail %1 - Type").arg(mail), mail == 1 ? QStringLiteral("* Other") : QStringLiteral("Other"));
            row.set(QStringLiteral("E-mail %1 - Value").arg(mail), address.text);
        } else if (address.type == CAdresse::Web) {
            ++web;
            row.set(QStringLiteral("Website %1 - Type").arg(web), QStringLiteral("Other"));
            row.set(QStringLiteral("Website %1 - Value").arg(web), address.text);
        } else {
            // Whatever is neither mail nor web is written as an address; types other than home and
            // work are labelled "Other".
            ++postal;
            const AdrParts parts = PostalAddress::fromAddress(address, countries);
            const QString prefix = QStringLiteral("Address %1 - ").arg(postal);
            const char* type = address.type == CAdresse::Home ? "Home" : address.type == CAdresse::Work ? "Work" : "Other";
            row.set(prefix + QStringLiteral("Type"), QLatin1String(type));
            // The country is added to the full text only when the address refers to one by its id.
            // Without an id, a country found in the parts came from elsewhere and is not repeated.
            QString formatted = address.text;
            if (!parts.country.isEmpty() && address.countryId != 0)
                formatted += QLatin1String("\r\n") + parts.country;
            row.set(prefix + QStringLiteral("Formatted"), lineBreaks(formatted));
            row.set(prefix + QStringLiteral("Street"), lineBreaks(parts.street));
            row.set(prefix + QStringLiteral("City"), parts.locality);
            row.set(prefix + QStringLiteral("PO Box"), parts.poBox);
            row.set(prefix + QStringLiteral("Region"), parts.region);
            row.set(prefix + QStringLiteral("Postal Code"), parts.postalCode);
            row.set(prefix + QStringLiteral("Country"), parts.country);
            row.set(prefix + QStringLiteral("Extended Address"), parts.extended);
        }
    }
    int phone = 0;
    for (const CTelephone& p : c.phones) {
        // Skipped before the counter moves, so the numbering has no gaps and agrees with the count
        // in write(), which leaves these out too.
        if (p.type == CTelephone::Command)
            continue;
        ++phone;
        row.set(QStringLiteral("Phone %1 - Type").arg(phone), QLatin1String(googlePhoneType(p.type)));
        row.set(QStringLiteral("Phone %1 - Value").arg(phone), p.number);
    }
    return row.cells();
}

// ---- reading ----

// The cells of one record by column name.
class Record
{
public:
    // Keeps references only: the index and the row's cells must outlive the record.
    Record(const QHash<QString, qsizetype>& index, const QStringList& cells)
        : m_index(index)
        , m_cells(cells)
    {
    }
    // The first of the columns that exists and is not empty.
    QString value(std::initializer_list<QString> names) const
    {
        for (const QString& name : names) {
            // The index keys are lower case, so lookups ignore the case of the header.
            const auto found = m_index.constFind(name.toLower());
            // A row may be shorter than the header; its missing cells count as empty. The cell is
            // trimmed only for the test and returned as it stands.
            if (found != m_index.cend() && *found < m_cells.size() && !m_cells[*found].trimmed().isEmpty())
                return m_cells[*found];
        }
        return {};
    }
    // The braces select the initializer_list overload, so this does not call itself.
    QString value(const QString& name) const { return value({name}); }

private:
    const QHash<QString, qsizetype>& m_index;
    const QStringList& m_cells;
};

QString withBreaks(const QString& text)
{
    return lineBreaks(text);
}

// Puts the contact into the named list, creating the list when the context allows it. If the list
// is unknown and cannot be created, the name is passed over and the contact is still read.
void addList(CAbonne& contact, const QString& name, ContactDocument& document, const ReadContext& context)
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty() || trimmed.startsWith(u'*'))
        return; // Google's system groups ("* myContacts", "* starred")
    int index = document.findList(trimmed);
    if (index < 0 && context.createLists && document.lists.size() < Limits::MaxLists) {
        const quint64 bit = document.newListBit();
        // A bit of 0 means that none is free. Inserting a list with it would give a list that no
        // contact could be a member of.
        if (bit != 0)
            index = document.insertList(CListe{trimmed, bit});
    }
    // Membership is a set of bits, so naming the same list twice changes nothing.
    if (index >= 0)
        contact.listsMask |= document.lists[index].bit;
}

// Adds an address from its separate parts or, failing those, from the full text. Nothing is added
// when both are empty, which lets the readers call this for every column group without checking
// first.
void addPostal(CAbonne& c, quint16 type, const AdrParts& parts, const QString& formatted, const ReadContext& context)
{
    if (parts.isEmpty() && formatted.trimmed().isEmpty())
        return;
    CAdresse address;
    address.type = type;
    address.envelopeFormat = context.defaultEnvelopeFormat;
    // A region or country alone is too little to build an address from, so without street, town
    // and postal code the formatted text is used as it is.
    if (parts.isEmpty() || (parts.street.isEmpty() && parts.locality.isEmpty() && parts.postalCode.isEmpty()))
        address.text = withBreaks(formatted.trimmed());
    else
        PostalAddress::setFromParts(address, parts, context.countries);
    c.addresses.append(address);
}

void addPhone(CAbonne& c, quint16 type, const QString& number)
{
    if (number.trimmed().isEmpty())
        return;
    // Google puts several numbers of one type into one cell.
    for (const QString& one : number.split(QLatin1String(" ::: "), Qt::SkipEmptyParts)) {
        // "01 ::: 02" gives two phones of the same type.
        CTelephone phone;
        phone.type = type;
        phone.number = one.trimmed();
        c.phones.append(phone);
    }
}

// Serves web addresses as well as mail: the type says which. Cells with several values are split
// as for phones, and blank pieces are dropped, so an empty cell adds nothing.
void addMail(CAbonne& c, quint16 type, const QString& text)
{
    for (const QString& one : text.split(QLatin1String(" ::: "), Qt::SkipEmptyParts)) {
        if (one.trimmed().isEmpty())
            continue;
        CAdresse address;
        address.type = type;
        address.text = one.trimmed();
        c.addresses.append(address);
    }
}

// Finds the type by a word anywhere in the label, whatever its case. A label with neither word, or
// no label at all, gives a plain postal address.
quint16 addressType(const QString& label)
{
    const QString l = label.toLower();
    if (l.contains(QLatin1String("home")))
        return CAdresse::Home;
    if (l.contains(QLatin1String("work")))
        return CAdresse::Work;
    return CAdresse::Postal;
}

// The order of the tests matters: "Work Fax" and "Home Fax" also contain "work" and "home", so fax
// has to be tested before those. An unknown or empty label gives a generic phone.
quint16 phoneType(const QString& label)
{
    const QString l = label.toLower();
    if (l.contains(QLatin1String("fax")))
        return CTelephone::Fax;
    if (l.contains(QLatin1String("mobile")) || l.contains(QLatin1String("cell")))
        return CTelephone::Mobile;
    if (l.contains(QLatin1String("pager")))
        return CTelephone::Pager;
    if (l.contains(QLatin1String("home")))
        return CTelephone::Home;
    if (l.contains(QLatin1String("work")))
        return CTelephone::Work;
    return CTelephone::Generic;
}

// Fills a contact from Outlook's fixed columns. Cells that are missing or empty come back as empty
// strings, which the add helpers ignore, so columns can be absent from the file.
void readOutlook(const Record& r, CAbonne& c, ContactDocument& document, const ReadContext& context)
{
    c.civility = r.value(QStringLiteral("Title"));
    c.firstName = r.value(QStringLiteral("First Name"));
    c.name = r.value(QStringLiteral("Last Name"));
    c.company = r.value(QStringLiteral("Company"));
    c.service = r.value(QStringLiteral("Department"));
    c.profession = r.value(QStringLiteral("Job Title"));
    c.notes = withBreaks(r.value(QStringLiteral("Notes")));
    if (const DateNumber date = dateFrom(r.value(QStringLiteral("Birthday"))); date != 0)
        c.dates.append(birthDate(date));
    // An empty cell still splits into one empty name, which addList drops.
    for (const QString& name : r.value(QStringLiteral("Categories")).split(u';'))
        addList(c, name, document, context);
    addMail(c, CAdresse::Email, r.value(QStringLiteral("E-mail Address")));
    addMail(c, CAdresse::Email, r.value(QStringLiteral("E-mail 2 Address")));
    addMail(c, CAdresse::Email, r.value(QStringLiteral("E-mail 3 Address")));
    // The second column is consulted only when the first is missing or empty.
    addMail(c, CAdresse::Web, r.value({QStringLiteral("Web Page"), QStringLiteral("Personal Web Page")}));
    // The three address groups share their column endings, so one pass handles each prefix
    // together with the type it stands for.
    for (const auto& [kind, type] : {std::pair{QStringLiteral("Business"), quint16(CAdresse::Work)},
                                     std::pair{QStringLiteral("Home"), quint16(CAdresse::Home)},
                                     std::pair{QStringLiteral("Other"), quint16(CAdresse::Postal)}}) {
        QStringList street;
        // Builds "Home Street", "Home Street 2" and "Home Street 3"; blank lines are left out, so
        // a gap between cells leaves no empty line in the street.
        for (const QString& suffix : {QString(), QStringLiteral(" 2"), QStringLiteral(" 3")}) {
            const QString line = r.value(kind + QStringLiteral(" Street") + suffix).trimmed();
            if (!line.isEmpty())
                street.append(withBreaks(line));
        }
        AdrParts parts;
        parts.street = street.join(u'\n');
        // Taken from a column of its own when the file has one; outlookRecord instead writes the
        // box among the street lines.
        parts.poBox = r.value(kind + QStringLiteral(" PO Box"));
        parts.locality = r.value(kind + QStringLiteral(" City"));
        parts.region = r.value(kind + QStringLiteral(" State"));
        parts.postalCode = r.value(kind + QStringLiteral(" Postal Code"));
        parts.country = r.value({kind + QStringLiteral(" Country/Region"), kind + QStringLiteral(" Country")});
        // This layout has no cell with the whole address, so the formatted text is empty.
        addPostal(c, type, parts, QString(), context);
    }
    // The order here is the order of the phones in the contact. Several columns are accepted that
    // the writer does not produce, such as "Car Phone", and are mapped to the nearest type.
    const std::pair<const char*, quint16> phones[] = {
        {"Primary Phone", CTelephone::Generic}, {"Business Phone", CTelephone::Work},
        {"Business Phone 2", CTelephone::Work}, {"Home Phone", CTelephone::Home},
        {"Home Phone 2", CTelephone::Home},     {"Mobile Phone", CTelephone::Mobile},
        {"Pager", CTelephone::Pager},           {"Business Fax", CTelephone::Fax},
        {"Home Fax", CTelephone::Fax},          {"Other Fax", CTelephone::Fax},
        {"Company Main Phone", CTelephone::Work}, {"Car Phone", CTelephone::Mobile},
        {"Other Phone", CTelephone::Generic},
    };
    for (const auto& [column, type] : phones)
        addPhone(c, type, r.value(QString::fromLatin1(column)));
}

// Fills a contact from Google's columns. The single fields are looked up under two spellings of
// the header, and the repeated ones through numbered groups whose extent is taken from the header.
void readGoogle(const Record& r, const QStringList& header, CAbonne& c, ContactDocument& document,
                const ReadContext& context)
{
    c.civility = r.value(QStringLiteral("Name Prefix"));
    c.firstName = r.value({QStringLiteral("Given Name"), QStringLiteral("First Name")});
    c.name = r.value({QStringLiteral("Family Name"), QStringLiteral("Last Name")});
    c.company = r.value({QStringLiteral("Organization 1 - Name"), QStringLiteral("Organization Name")});
    c.profession = r.value({QStringLiteral("Organization 1 - Title"), QStringLiteral("Organization Title")});
    c.service = r.value({QStringLiteral("Organization 1 - Department"), QStringLiteral("Organization Department")});
    c.notes = withBreaks(r.value(QStringLiteral("Notes")));
    if (const DateNumber date = dateFrom(r.value(QStringLiteral("Birthday"))); date != 0)
        c.dates.append(birthDate(date));
    // Split without the surrounding spaces, since addList trims each name.
    for (const QString& name : r.value({QStringLiteral("Group Membership"), QStringLiteral("Labels")}).split(QLatin1String(":::")))
        addList(c, name, document, context);
    // The full name is a last resort: used beside a given or family name it would repeat them.
    if (c.name.isEmpty() && c.firstName.isEmpty())
        c.name = r.value(QStringLiteral("Name"));

    // Numbered groups of columns, as many as the header has.
    int maxGroup = 0;
    for (const QString& column : header) {
        static const QRegularExpression group(QStringLiteral("^[A-Za-z-]+ (\\d+) - "));
        // "E-mail 2 - Value" yields 2. The highest number over all kinds is used for every kind;
        // groups that one kind does not have read as empty and add nothing.
        const QRegularExpressionMatch m = group.match(column);
        if (m.hasMatch())
            maxGroup = std::max(maxGroup, m.captured(1).toInt());
    }
    // Bounds the loop, since the number comes from the file and could be enormous.
    maxGroup = std::min(maxGroup, Limits::MaxAddresses);
    for (int i = 1; i <= maxGroup; ++i) {
        // Composes the column name from kind, number and part: "Phone", 2 and "Value" give "Phone
        // 2 - Value".
        const auto cell = [&](const char* kind, const char* part) {
            return r.value(QStringLiteral("%1 %2 - %3").arg(QLatin1String(kind)).arg(i).arg(QLatin1String(part)));
        };
        // The type of a group may stand in a "Type" or a "Label" column.
        const auto label = [&](const char* kind) {
            return r.value({QStringLiteral("%1 %2 - Type").arg(QLatin1String(kind)).arg(i),
                            QStringLiteral("%1 %2 - Label").arg(QLatin1String(kind)).arg(i)});
        };
        addMail(c, CAdresse::Email, cell("E-mail", "Value"));
        addMail(c, CAdresse::Web, cell("Website", "Value"));
        addPhone(c, phoneType(label("Phone")), cell("Phone", "Value"));
        AdrParts parts;
        parts.poBox = cell("Address", "PO Box");
        parts.extended = cell("Address", "Extended Address");
        // Inside the parts street lines are separated by a plain LF, the same break that
        // outlookRecord splits on, so the CR LF made by withBreaks is reduced again.
        parts.street = withBreaks(cell("Address", "Street")).replace(QLatin1String("\r\n"), QLatin1String("\n"));
        parts.locality = cell("Address", "City");
        parts.region = cell("Address", "Region");
        parts.postalCode = cell("Address", "Postal Code");
        parts.country = cell("Address", "Country");
        addPostal(c, addressType(label("Address")), parts, cell("Address", "Formatted"), context);
    }
}

} // namespace

// Produces the whole file, header first, with contacts in the order of the given indices. Indices
// outside the document are skipped, and with none left the result is still a header.
QByteArray write(Layout layout, const ContactDocument& document, const QList<int>& contactIndices,
                 const CountryLookup& countries)
{
    // Points into the document, which is const here, so the entries stay where they are until the
    // text is finished.
    QList<const CAbonne*> contacts;
    for (const int index : contactIndices) {
        if (index >= 0 && index < document.contacts.size())
            contacts.append(&document.contacts[index]);
    }
    QString text;
    if (layout == Layout::Outlook) {
        QStringList columns;
        for (const char* column : OutlookColumns)
            columns.append(QString::fromLatin1(column));
        text += CsvText::record(columns);
        for (const CAbonne* c : contacts)
            text += CsvText::record(outlookRecord(document, *c, countries, columns));
    } else {
        // The header comes before all records and must fit the fullest of them, so every contact
        // is counted before anything is written. If one contact has 3 phones and another 1, all
        // records get 3 phone groups.
        GoogleCounts n;
        for (const CAbonne* c : contacts) {
            int mails = 0, webs = 0, postals = 0, phones = 0;
            for (const CAdresse& a : c->addresses) {
                // Each comparison adds 1 when it holds and 0 when it does not.
                mails += a.type == CAdresse::Email;
                webs += a.type == CAdresse::Web;
                postals += a.isPostal();
            }
            for (const CTelephone& p : c->phones)
                phones += p.type != CTelephone::Command;
            n.emails = std::max(n.emails, mails);
            n.websites = std::max(n.websites, webs);
            n.addresses = std::max(n.addresses, postals);
            n.phones = std::max(n.phones, phones);
        }
        const QStringList columns = googleColumns(n);
        text += CsvText::record(columns);
        for (const CAbonne* c : contacts)
            text += CsvText::record(googleRecord(document, *c, countries, columns));
    }
    return CsvText::encode(text);
}

// Builds the complete content in memory first; the result is whatever CsvExporter reports for
// writing it.
int save(const QString& path, Layout layout, const ContactDocument& document, const QList<int>& contactIndices,
         const CountryLookup& countries)
{
    return CsvExporter::saveBytes(path, write(layout, document, contactIndices, countries));
}

// Tells the layout from the column names alone, whatever their order or case, and gives nothing
// for any other table.
std::optional<Layout> recognise(const QStringList& header)
{
    QSet<QString> names;
    for (const QString& cell : header)
        names.insert(cell.trimmed().toLower());
    const auto has = [&names](const char* name) { return names.contains(QString::fromLatin1(name).toLower()); };
    // Tested first because a Google header may also use "First Name" and "Last Name"; one numbered
    // column is enough to settle it.
    if (has("E-mail 1 - Value") || has("Address 1 - Street") || has("Phone 1 - Value")
        || (has("Given Name") && has("Family Name")))
        return Layout::Google;
    // First and last name are common in any contact table, so one more typical Outlook column is
    // required.
    if (has("First Name") && has("Last Name")
        && (has("E-mail Address") || has("Business Phone") || has("Home Street") || has("Mobile Phone")))
        return Layout::Outlook;
    return std::nullopt;
}

// Reads a file in either layout. With no records or an unknown header the result has no layout and
// no contacts; the document is not touched in that case.
ReadResult read(QByteArrayView bytes, ContactDocument& document, const ReadContext& context)
{
    ReadResult result;
    const QList<QStringList> records = CsvText::parse(TextCoding::decodeGuess(bytes));
    if (records.isEmpty())
        return result;
    // Trimmed once here, so the index and the group pattern in readGoogle see clean names.
    QStringList header = records.first();
    for (QString& cell : header)
        cell = cell.trimmed();
    result.layout = recognise(header);
    if (!result.layout)
        return result;
    QHash<QString, qsizetype> index;
    for (qsizetype i = 0; i < header.size(); ++i) {
        // When a column name occurs twice, the first one is used.
        if (!index.contains(header[i].toLower()))
            index.insert(header[i].toLower(), i);
    }
    // Starts at 1, as record 0 is the header.
    for (qsizetype i = 1; i < records.size(); ++i) {
        const Record record(index, records[i]);
        CAbonne c;
        if (*result.layout == Layout::Outlook)
            readOutlook(record, c, document, context);
        else
            readGoogle(record, header, c, document, context);
        // A contact needs a name: the company, the e-mail address or the first name stand in.
        if (c.name.trimmed().isEmpty()) {
            // A row with a company takes that as its name; otherwise the first mail address is
            // used and the first name stays where it is.
            c.name = c.company;
            for (const CAdresse& a : c.addresses) {
                if (c.name.isEmpty() && a.type == CAdresse::Email)
                    c.name = a.text;
            }
            if (c.name.isEmpty()) {
                // The first name moves into the name instead of being copied, so it does not
                // appear twice.
                c.name = c.firstName;
                c.firstName.clear();
            }
        }
        // Nothing usable as a name was found, as with a blank row, so no contact is made.
        if (c.name.trimmed().isEmpty())
            continue;
        for (CAdresse& a : c.addresses) {
            if (a.isPostal() && a.firstLine.isEmpty())
                a.firstLine = c.firstName.isEmpty() ? c.name : c.name + u' ' + c.firstName;
        }
        // Puts each contact into the list chosen for the import, besides those named in the file;
        // 0 means that none was chosen.
        if (context.listBit != 0)
            c.listsMask |= context.listBit;
        result.contacts.append(std::move(c));
    }
    return result;
}

} // namespace AddressBookCsv
