/*
 * Keeps a sorted list of configuration names in memory and the values of each in a store section
 * of its own. save() and remove() change those sections at once, while the list is written by
 * saveNameList(), which accept() and cancel() both reach. m_modified links the two: it is set when
 * a name is added or removed and cleared once the list is stored.
 */
#include "telephony/PredefConfigs.h"

#include "app/SettingsStore.h"
#include "data/Collation.h"

namespace {

const QString kCount = QStringLiteral("NbrConfigs");
// A damaged count must not make the store read or erase values for ever.
constexpr int kMaxStoredNames = 10000;

QString section()
{
    return QString::fromLatin1(PredefConfigs::Section);
}

QString nameKey(int i)
{
    return QStringLiteral("Config%1").arg(i);
}

} // namespace

PredefConfigs::PredefConfigs(SettingsStore& store) : m_store(store)
{
    const int count = qBound(0, m_store.readInt(section(), kCount, 0), kMaxStoredNames);
    for (int i = 0; i < count; ++i) {
        const QString name = m_store.readString(section(), nameKey(i));
        // Empty names and repeats differing only by case are passed over, so a lookup can match
        // just one entry. MaxConfigs is not applied here; a longer stored list loads and merely
        // refuses new names.
        if (!name.isEmpty() && indexOf(name) < 0)
            insertSorted(name);
    }
}

QString PredefConfigs::sectionFor(const QString& name)
{
    // A slash or a backslash would nest the section inside another configuration's, and deleting
    // one would then delete both; they are kept as escaped characters of the one section name.
    QString escaped = name;
    // The percent sign is replaced first, or it would alter the escapes made after it. "a/b" gives
    // "a%2Fb" and a name typed as "a%2Fb" gives "a%252Fb", so they keep separate sections.
    escaped.replace(u'%', QStringLiteral("%25"))
        .replace(u'/', QStringLiteral("%2F"))
        .replace(u'\\', QStringLiteral("%5C"));
    return section() + u'/' + escaped;
}

int PredefConfigs::indexOf(const QString& name) const
{
    for (qsizetype i = 0; i < m_names.size(); ++i) {
        if (m_names[i].compare(name, Qt::CaseInsensitive) == 0)
            return static_cast<int>(i);
    }
    return -1;
}

void PredefConfigs::insertSorted(const QString& name)
{
    qsizetype at = 0;
    while (at < m_names.size() && Collation::compare(m_names[at], name) <= 0)
        ++at;
    m_names.insert(at, name);
}

int PredefConfigs::save(const QString& name, const CallerLocation& values)
{
    if (name.isEmpty())
        return 1110;
    QString stored = name;
    const int existing = indexOf(name);
    if (existing >= 0) {
        // The listed spelling names the section, so saving "HOME" over "Home" updates the section
        // that values() and remove() use.
        stored = m_names[existing];
    } else {
        if (m_names.size() >= MaxConfigs)
            return 1109;
        insertSorted(name);
        m_modified = true;
    }
    values.write(m_store, sectionFor(stored));
    return 0;
}

int PredefConfigs::remove(const QString& selectedName)
{
    const int index = selectedName.isEmpty() ? -1 : indexOf(selectedName);
    if (index < 0)
        return 1111;
    const QString name = m_names.takeAt(index);
    m_store.removeSection(sectionFor(name));
    m_modified = true;
    return 0;
}

CallerLocation PredefConfigs::values(const QString& name) const
{
    const int index = indexOf(name);
    return CallerLocation::read(m_store, sectionFor(index >= 0 ? m_names[index] : name));
}

void PredefConfigs::saveNameList()
{
    if (!m_modified)
        return;
    // The old entries are cleared by the stored count, not the new one: going from five names to
    // three would otherwise leave Config3 and Config4 behind.
    const int old = qBound(0, m_store.readInt(section(), kCount, 0), kMaxStoredNames);
    for (int i = 0; i < old; ++i)
        m_store.removeValue(section(), nameKey(i));
    m_store.writeInt(section(), kCount, static_cast<int>(m_names.size()));
    for (qsizetype i = 0; i < m_names.size(); ++i)
        m_store.writeString(section(), nameKey(static_cast<int>(i)), m_names[i]);
    m_modified = false;
}

void PredefConfigs::accept(const CallerLocation& location, const QString& listText)
{
    location.makeCurrent(m_store);
    m_store.setSetting(QStringLiteral("ParamsTelPredefConfig"), listText);
    saveNameList();
}
