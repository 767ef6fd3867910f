#pragma once

#include "controls/GfxColumnDef.h"

#include <QList>
#include <QStringList>

class SettingsStore;

// The catalogue of a list's columns, in declaration order, and the ids of the visible ones in
// display order. Id 0, the empty column, is always first.
class CGfxColumnSet
{
public:
    static constexpr auto RootSection = "GfxLists";

    void declare(const GfxColumnDef& def) { m_defs.append(def); }
    const QList<GfxColumnDef>& definitions() const { return m_defs; }
    const GfxColumnDef* find(int id) const;
    GfxColumnDef* find(int id);
    bool isEmpty() const { return m_defs.isEmpty(); }

    const QList<int>& visible() const { return m_visible; }
    void setVisible(const QList<int>& ids) { m_visible = ids; }
    // Every declared column, in id order of declaration.
    void showAll();

    // Takes the stored layout of that list; changes nothing when none is stored.
    void load(const SettingsStore& store, const QString& listName);
    void save(SettingsStore& store, const QString& listName) const;
    // Deletes the layouts of these lists and the key that holds them.
    static void removeAll(SettingsStore& store, const QStringList& listNames);
    static QString section(const QString& listName);

private:
    QList<GfxColumnDef> m_defs;
    QList<int> m_visible;
};
