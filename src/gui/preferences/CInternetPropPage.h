/*
 * Declares a preferences page that is filled in load and written back in save. PreferencePage runs
 * load on the first open() and save on OK only if the page was opened, so the accessors give
 * controls filled from the settings only after open(). Both template helpers take the settings
 * keys as arguments.
 */
#pragma once

#include "preferences/PreferencePage.h"

class QComboBox;
class QLineEdit;
class QSpinBox;

// "Internet": the mail program and its templates, the web browser and its template.
class CInternetPropPage : public PreferencePage
{
    Q_OBJECT
public:
    explicit CInternetPropPage(SettingsStore& settings, QWidget* parent = nullptr);

    QLineEdit* mailProgram() const { return m_mailProgram; }
    QComboBox* oneAddress() const { return m_one; }
    QComboBox* severalAddresses() const { return m_several; }
    QSpinBox* maxAddresses() const { return m_max; }
    QLineEdit* webNavigator() const { return m_webNavigator; }
    QLineEdit* webCommandLine() const { return m_webCommandLine; }
    // "+" and "-" beside a template list.
    static void addTemplate(QComboBox* list);
    // Static and given the list, so one function can serve both combo boxes.
    static void removeTemplate(QComboBox* list);

protected:
    void load() override;
    void save() override;

private:
    QStringList readTemplates(const QString& countKey, const QString& itemKey, int& count) const;
    void writeTemplates(const QComboBox* list, const QString& countKey, const QString& itemKey, int oldCount);

    // These pointers have no initial value here: the constructor must set them before an accessor
    // is used.
    QLineEdit* m_mailProgram;
    QComboBox* m_one;
    QComboBox* m_several;
    QSpinBox* m_max;
    QLineEdit* m_webNavigator;
    QLineEdit* m_webCommandLine;
    int m_oneCount = 0;
    int m_severalCount = 0;
};
