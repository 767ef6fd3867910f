#pragma once

#include "preferences/PreferencePage.h"

class QLineEdit;
class QListWidget;

// "Fichiers": the country, names and envelope files, the folder of the contact files, and the
// signature and attached files of electronic mailings. An empty field means the default.
class CFichiersPropPage : public PreferencePage
{
    Q_OBJECT
public:
    explicit CFichiersPropPage(SettingsStore& settings, QWidget* parent = nullptr);

    QLineEdit* countryFile() const { return m_countries; }
    QLineEdit* namesFile() const { return m_names; }
    QLineEdit* envelopeFile() const { return m_envelopes; }
    QLineEdit* dataFolder() const { return m_dataFolder; }
    QLineEdit* signatureFile() const { return m_signature; }
    QListWidget* attachedFiles() const { return m_attached; }
    // "+" and "--".
    void addAttachedFile();
    void removeSelectedFiles();

protected:
    void load() override;
    void save() override;

private:
    QLineEdit* m_countries;
    QLineEdit* m_names;
    QLineEdit* m_envelopes;
    QLineEdit* m_dataFolder;
    QLineEdit* m_signature;
    QListWidget* m_attached;
    int m_oldAttachedCount = 0;
};
