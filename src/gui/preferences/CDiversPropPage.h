#pragma once

#include "app/WindowPreferences.h"
#include "preferences/PreferencePage.h"

class QCheckBox;
class QComboBox;
class QLineEdit;

// "Divers": the window's address and copy options, reopening the last file, the dossier's
// editor and the date format.
class CDiversPropPage : public PreferencePage
{
    Q_OBJECT
public:
    // options: the window's, copied in when the page opens; options() gives them back after OK.
    CDiversPropPage(SettingsStore& settings, const WindowPreferences& options, QWidget* parent = nullptr);

    const WindowPreferences& options() const { return m_options; }

    QCheckBox* option(int index) const { return m_options4[index]; }
    QCheckBox* reloadLastFile() const { return m_reload; }
    QLineEdit* dossierEditor() const { return m_editor; }
    QComboBox* dateOrder() const { return m_order; }
    QComboBox* dateSeparator() const { return m_separator; }

protected:
    void load() override;
    void save() override;

private:
    WindowPreferences m_options;
    QCheckBox* m_options4[4];
    QCheckBox* m_reload;
    QLineEdit* m_editor;
    QComboBox* m_order;
    QComboBox* m_separator;
};
