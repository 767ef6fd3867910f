/*
 * Keeps a list's column definitions and visible ids, and moves both to and from a settings section
 * named after the list. Columns must be declared before load, which adjusts the definitions it
 * finds and passes over stored ids that match none. Entries are numbered by position under a
 * stored count, and save and load must use the same names.
 */
#include "controls/CGfxColumnSet.h"

#include "app/SettingsStore.h"

const GfxColumnDef* CGfxColumnSet::find(int id) const
{
    for (const auto& def : m_defs)
        if (def.id == id)
            return &def;
    return nullptr;
}

// The pointer leads into m_defs and must not be kept across a declare, which may move the
// definitions.
GfxColumnDef* CGfxColumnSet::find(int id)
{
    for (auto& def : m_defs)
        if (def.id == id)
            return &def;
    return nullptr;
}

void CGfxColumnSet::showAll()
{
    m_visible.clear();
    for (const auto& def : m_defs)
        m_visible.append(def.id);
}

QString CGfxColumnSet::section(const QString& listName)
{
    // A list named Contacts gives GfxLists/Contacts.
    return QString::fromLatin1(RootSection) + QLatin1Char('/') + listName;
}

void CGfxColumnSet::load(const SettingsStore& store, const QString& listName)
{
    const QString key = section(listName);
    const int count = store.readInt(key, QStringLiteral("NumDef"), 0);
    // Returning here leaves the definitions as declared too, even if some are stored.
    if (count <= 0)
        return;
    QList<int> ids;
    for (int i = 0; i < count; ++i) {
        const QString name = QStringLiteral("DefColId %1").arg(i);
        if (!store.contains(key, name))
            continue;
        const int id = store.readInt(key, name, -1);
        // A stored id that no declared column has any more would show an empty header item.
        if (id < 0 || !find(id) || ids.contains(id))
            continue;
        ids.append(id);
    }
    // The empty column stays first whatever the store says.
    ids.removeAll(0);
    if (find(0))
        ids.prepend(0);
    m_visible = ids;

    const int defCount = store.readInt(key, QStringLiteral("DefNum"), 0);
    for (int i = 0; i < defCount; ++i) {
        const QString idName = QStringLiteral("ColDef_id_%1").arg(i);
        if (!store.contains(key, idName))
            continue;
        GfxColumnDef* def = find(store.readInt(key, idName, -1));
        if (!def)
            continue;
        // A number missing from the store keeps the value the column has now.
        def->alignment = store.readInt(key, QStringLiteral("ColDef_align_%1").arg(i), def->alignment);
        // Bounded to 0 to 4096 pixels: a stored 9000 becomes 4096 and a stored -5 becomes 0.
        def->width = qBound(0, store.readInt(key, QStringLiteral("ColDef_width_%1").arg(i), def->width), 4096);
        def->imageList = store.readInt(key, QStringLiteral("ColDef_image_%1").arg(i), def->imageList);
        def->flags = store.readInt(key, QStringLiteral("ColDef_dwdata_%1").arg(i), def->flags);
        def->headerText = store.readString(key, QStringLiteral("ColDef_text_%1").arg(i));
        def->secondLabel = store.readString(key, QStringLiteral("ColDef_textdt_%1").arg(i));
        def->description = store.readString(key, QStringLiteral("ColDef_descr_%1").arg(i));
    }
}

void CGfxColumnSet::save(SettingsStore& store, const QString& listName) const
{
    const QString key = section(listName);
    // Visible ids 0, 5, 3 are written as NumDef 3 and DefColId 0 to 2 holding 0, 5 and 3, so the
    // numbering carries the display order.
    store.writeInt(key, QStringLiteral("NumDef"), int(m_visible.size()));
    for (int i = 0; i < m_visible.size(); ++i)
        store.writeInt(key, QStringLiteral("DefColId %1").arg(i), m_visible[i]);
    // All definitions are written, hidden ones included, so a hidden column keeps its format.
    // Entries numbered beyond the counts, left by a longer layout, are not removed here; load
    // stops at the counts and does not read them.
    store.writeInt(key, QStringLiteral("DefNum"), int(m_defs.size()));
    for (int i = 0; i < m_defs.size(); ++i) {
        const auto& def = m_defs[i];
        store.writeInt(key, QStringLiteral("ColDef_id_%1").arg(i), def.id);
        store.writeInt(key, QStringLiteral("ColDef_align_%1").arg(i), def.alignment);
        store.writeInt(key, QStringLiteral("ColDef_width_%1").arg(i), def.width);
        store.writeInt(key, QStringLiteral("ColDef_image_%1").arg(i), def.imageList);
        store.writeInt(key, QStringLiteral("ColDef_dwdata_%1").arg(i), def.flags);
        store.writeString(key, QStringLiteral("ColDef_text_%1").arg(i), def.headerText);
        store.writeString(key, QStringLiteral("ColDef_textdt_%1").arg(i), def.secondLabel);
        store.writeString(key, QStringLiteral("ColDef_descr_%1").arg(i), def.description);
    }
}

void CGfxColumnSet::removeAll(SettingsStore& store, const QStringList& listNames)
{
    for (const auto& name : listNames)
        store.removeSection(section(name));
    store.removeSection(QString::fromLatin1(RootSection));
}
