#pragma once

#include "media/VoiceProgram.h"

#include <QObject>

class CEditionAbonneDlg;
class SettingsStore;

// The "Photo" and "Voix" menus of the contact editor and the files dropped on it. They act on
// the editor's copy of the contact; the copy goes back to the file only when the editor's OK is
// pressed.
class EditorMedia : public QObject
{
    Q_OBJECT
public:
    EditorMedia(CEditionAbonneDlg& editor, SettingsStore& settings);

    // Fills the menus of the editor (once) and takes the files dropped on it.
    static void attach(CEditionAbonneDlg& editor, SettingsStore& settings);

    void loadPhoto();
    void pastePhoto();
    void erasePhoto();
    void copyPhoto();
    void playVoice();
    void loadVoice();
    void pasteVoice();
    void eraseVoice();
    void recordVoice();
    void editVoice();
    void copyVoice();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Waits for the recorder or the voice editor without holding the window: the voice comes
    // back when the run finishes.
    void follow(ExternalFileRun* run, VoiceProgram::Mode mode, bool started);

    CEditionAbonneDlg& m_editor;
    SettingsStore& m_settings;
};
