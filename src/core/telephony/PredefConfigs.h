#pragma once

#include "telephony/CallerLocation.h"

#include <QStringList>

class SettingsStore;

// The named caller locations of the telephone settings ("office", "home" ...) kept in section
// "PredefConfigs" of the settings store, and the name list as the settings dialog edits it.
// Saving and deleting a configuration take effect in the store at once; the name list is
// written when the dialog closes, by either button.
class PredefConfigs
{
public:
    static constexpr int MaxConfigs = 50;
    static constexpr auto Section = "PredefConfigs";

    // Reads the stored names ("Config0" ... up to "NbrConfigs").
    explicit PredefConfigs(SettingsStore& store);

    // Sorted as the list shows them (case ignored).
    const QStringList& names() const { return m_names; }
    // Index of the name, case ignored; -1 when absent.
    int indexOf(const QString& name) const;
    bool isModified() const { return m_modified; }

    // "Enregistrer": 0, or the text number of the refusal (1110 no name, 1109 full list). A name
    // that differs from a listed one only by case stores under the listed one.
    int save(const QString& name, const CallerLocation& values);
    // "Supprimer" of the selected name: 0, or 1111 when no listed name is selected.
    int remove(const QString& selectedName);
    // The values of a listed configuration, for the dialog's fields.
    CallerLocation values(const QString& name) const;

    // Writes the name list when it changed.
    void saveNameList();
    // OK: the location becomes the current one, the list text is remembered, the list saved.
    void accept(const CallerLocation& location, const QString& listText);
    // Annuler: only the name list is saved.
    void cancel() { saveNameList(); }

    // The settings section of one configuration.
    static QString sectionFor(const QString& name);

private:
    void insertSorted(const QString& name);

    SettingsStore& m_store;
    QStringList m_names;
    bool m_modified = false;
};
