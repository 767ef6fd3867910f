#pragma once

#include "preferences/PreferencePage.h"

class QLineEdit;

// "Voix": the programs that record and edit a voice, and the file a new recording starts from.
class CVoixPropPage : public PreferencePage
{
    Q_OBJECT
public:
    explicit CVoixPropPage(SettingsStore& settings, QWidget* parent = nullptr);

    QLineEdit* recorder() const { return m_recorder; }
    QLineEdit* editor() const { return m_editor; }
    QLineEdit* startingFile() const { return m_file; }

    // The recorder and editor when nothing is set: both record, cut and save WAV files.
    static constexpr auto DefaultProgram = "audacity";

protected:
    void load() override;
    void save() override;

private:
    QLineEdit* m_recorder;
    QLineEdit* m_editor;
    QLineEdit* m_file;
};
